"""What the module holds once imported, a second import, and an import in a
sub-interpreter."""
import importlib
import re
import subprocess
import sys

import pytest
import Quenda

NAMES = [
    "String", "DoubleVector", "ComplexVector", "UintVector", "StringVector", "Solution", "ILog",
    "StaticProblem", "IStatic", "DynamicProblem", "IDynamic", "SolutionOptions", "ModelType",
    "IRealStaticModel", "IComplexStaticModel", "IRealDynamicModel", "getConsoleLogger",
    "createRealStaticModel", "createComplexStaticModel", "createRealDynamicModel",
]


def test_the_module_holds_exactly_its_names():
    assert sorted(n for n in vars(Quenda) if not n.startswith("__")) == sorted(NAMES)
    assert Quenda.__doc__.startswith("Python bindings for Quenda library (")


def test_signatures_name_the_python_classes():
    doc = Quenda.createRealStaticModel.__doc__
    for name in ("problemType: Quenda.StaticProblem", "pLog: Quenda.ILog = None", "maxIter", "= 1000",
                 "-> Quenda.IRealStaticModel"):
        assert name in doc
    assert "-> Quenda.StringVector" in Quenda.IRealStaticModel.getVariableNames.__doc__
    assert "-> Quenda.IDynamic" in Quenda.IRealDynamicModel.getSolverInterface.__doc__


def test_dynamic_side_arguments():
    # No dynamic solver can be made yet, so the signatures are what shows them.
    assert re.search(r"\(self: Quenda.IDynamic, t0: [^=]+= 0.0\) -> bool", Quenda.IDynamic.reset.__doc__)
    assert re.search(r"\(self: Quenda.IDynamic, nSteps: [^=]+= 1\) -> Quenda.Solution", Quenda.IDynamic.step.__doc__)
    assert "(self: Quenda.IDynamic, arg0:" in Quenda.IDynamic.setStepSize.__doc__


@pytest.mark.parametrize(
    "cls", ["ILog", "SolutionOptions", "IStatic", "IDynamic", "IRealStaticModel", "IComplexStaticModel",
            "IRealDynamicModel"]
)
def test_classes_a_script_cannot_construct(cls):
    with pytest.raises(TypeError):
        getattr(Quenda, cls)()


def test_a_second_import_hands_out_the_first_module():
    first = sys.modules.pop("Quenda")
    try:
        again = importlib.import_module("Quenda")
        assert again is first and again.String is first.String
    finally:
        sys.modules["Quenda"] = first


# Imports the module in a sub-interpreter, before or after the main
# interpreter does, and prints what each import gave. The sub-interpreter
# writes to the process's standard output itself.
SUB_INTERPRETER = r'''
import sys
try:
    from concurrent import interpreters
    run = lambda code: interpreters.create().exec(code)
except ImportError:
    try:
        import _interpreters as low
    except ImportError:
        import _xxsubinterpreters as low
    run = lambda code: low.run_string(low.create(), code)

def in_main():
    import Quenda
    model = Quenda.createRealStaticModel(Quenda.StaticProblem.NLE)
    assert model.initFromString("Header:\nend\nModel [type = NL]\nVars\n  x = 1\nNLEs\n  x^2 = 4\nend\n")
    print("main:", model.getSolverInterface().solve().name, round(model.getVariableValues()[0], 6), flush=True)

if sys.argv[1] == "main first":
    in_main()
run("""
import os
try:
    import Quenda
    said = "imported"
except ImportError as e:
    said = "ImportError: " + str(e)
os.write(1, ("sub: " + said + "\\n").encode())
""")
in_main()
'''


@pytest.mark.parametrize("order", ["main first", "sub first"])
def test_a_sub_interpreter_is_refused(order):
    # A hang here (the import waiting for ever) ends in the timeout.
    done = subprocess.run([sys.executable, "-c", SUB_INTERPRETER, order], capture_output=True, text=True,
                          timeout=60)
    assert done.returncode == 0, done.stderr
    refused = "sub: ImportError: Quenda cannot be imported in a sub-interpreter: import it in the main interpreter"
    solved = "main: OK 2.0"
    assert done.stdout.splitlines() == ([solved, refused, solved] if order == "main first" else [refused, solved])
