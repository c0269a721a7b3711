# The model texts of the examples and of the tests' fixtures, found below
# the source folder.
target_compile_definitions(${name} PRIVATE SOURCE_DIR="${CMAKE_SOURCE_DIR}")
