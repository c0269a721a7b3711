// The module entry: pybind11 refuses an interpreter of another minor version
// than the one the module was built for, then the body registers everything.
//
// The entry is written out rather than made by PYBIND11_MODULE: in a
// sub-interpreter pybind11's set-up waits for the main interpreter's lock,
// which the importing thread already holds through the sub-interpreter, so
// the import would never return. Such an import is refused before that set-up.
#include "Bindings.h"

static int pybind11_exec_Quenda(PyObject* pModule);

PYBIND11_PLUGIN_IMPL(Quenda)
{
    PYBIND11_CHECK_PYTHON_VERSION
    if (PyInterpreterState_Get() != PyInterpreterState_Main())
    {
        PyErr_SetString(PyExc_ImportError,
                        "Quenda cannot be imported in a sub-interpreter: import it in the main interpreter");
        return nullptr;
    }
    try
    {
        pybind11::detail::ensure_internals();
        static pybind11::detail::slots_array slots =
            pybind11::detail::init_slots(&pybind11_exec_Quenda, pybind11::multiple_interpreters::not_supported());
        static PyModuleDef definition {.m_base = PyModuleDef_HEAD_INIT,
                                       .m_name = "Quenda",
                                       .m_doc = nullptr,
                                       .m_size = 0,
                                       .m_methods = nullptr,
                                       .m_slots = slots.data(),
                                       .m_traverse = nullptr,
                                       .m_clear = nullptr,
                                       .m_free = nullptr};
        return PyModuleDef_Init(&definition);
    }
    PYBIND11_CATCH_INIT_EXCEPTIONS
    return nullptr;
}

PYBIND11_MODULE_EXEC(Quenda, m)
{
    m.doc() = "Python bindings for Quenda library (https://example.org/quenda)";
    quenda::bindString(m);
    quenda::bindVectors(m);
    quenda::bindEnumsAndInterfaces(m);
    quenda::bindModels(m);
    quenda::bindFactories(m);
}
