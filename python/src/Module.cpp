// The module entry: pybind11 refuses an interpreter of another minor version
// than the one the module was built for, then the body registers everything.
#include "Bindings.h"

// pybind11's entry under another name, so that the exported one below runs first.
#define PyInit_Quenda pybindEntryOfQuenda
PYBIND11_MODULE(Quenda, m, pybind11::multiple_interpreters::not_supported())
{
    m.doc() = "Python bindings for Quenda library (https://example.org/quenda)";
    quenda::bindString(m);
    quenda::bindVectors(m);
    quenda::bindEnumsAndInterfaces(m);
    quenda::bindModels(m);
    quenda::bindFactories(m);
}
#undef PyInit_Quenda

// In a sub-interpreter pybind11's set-up waits for the main interpreter's
// lock, which the importing thread already holds through the sub-interpreter,
// so the import would never return: it is refused before that set-up.
extern "C" PYBIND11_EXPORT PyObject* PyInit_Quenda()
{
    PYBIND11_CHECK_PYTHON_VERSION
    if (PyInterpreterState_Get() != PyInterpreterState_Main())
    {
        PyErr_SetString(PyExc_ImportError,
                        "Quenda cannot be imported in a sub-interpreter: import it in the main interpreter");
        return nullptr;
    }
    return pybindEntryOfQuenda();
}
