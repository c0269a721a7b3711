# A host program: it sees the public headers only, as a program built
# against the shipped libraries does, and links Tarvex by its file.
set_property(TARGET ${name} PROPERTY LINK_LIBRARIES Brennic $<TARGET_FILE:Tarvex> GTest::gtest_main)
add_dependencies(${name} Tarvex)
