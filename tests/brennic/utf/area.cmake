# The decoder is compared with Python's strict UTF-8 codec, which writes the
# table of expected results at test time.
find_package(Python3 COMPONENTS Interpreter)
if(Python3_Interpreter_FOUND)
  target_compile_definitions(${name} PRIVATE PYTHON3_EXECUTABLE="${Python3_EXECUTABLE}")
endif()
