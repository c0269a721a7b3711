# The C++ hosts of the model-language guide: the program of each ```cpp
# NAME block named below is built as the guide says a host builds it (the
# headers of Common/Include; Moltrin, Tarvex and Brennic) and run, and what
# it prints must be the ```text NAME-output block after it.
set(guide ${CMAKE_SOURCE_DIR}/docs/model-language.md)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${guide})
file(READ ${guide} guide_text)

# The text of the fenced block that opens with the line `fence`.
function(guide_block fence out)
  string(FIND "${guide_text}" "\n${fence}\n" start)
  if(start EQUAL -1)
    message(FATAL_ERROR "${guide} has no block ${fence}")
  endif()
  string(LENGTH "\n${fence}\n" opening)
  math(EXPR start "${start} + ${opening}")
  string(SUBSTRING "${guide_text}" ${start} -1 rest)
  string(FIND "${rest}" "\n```" end)
  math(EXPR end "${end} + 1")
  string(SUBSTRING "${rest}" 0 ${end} block)
  set(${out} "${block}" PARENT_SCOPE)
endfunction()

set(dir ${CMAKE_CURRENT_BINARY_DIR}/guide)
set(examples host host-dynamic host-kinds host-range host-first-point host-threads)
if(TEST_SET STREQUAL "threads")
  set(examples host-threads)
endif()
foreach(example IN LISTS examples)
  guide_block("```cpp ${example}" program)
  guide_block("```text ${example}-output" output)
  # Copied only when they change, so that a new configure rebuilds nothing.
  foreach(part IN ITEMS program output)
    file(WRITE ${dir}/${example}-${part}.new "${${part}}")
  endforeach()
  configure_file(${dir}/${example}-program.new ${dir}/${example}.cpp COPYONLY)
  configure_file(${dir}/${example}-output.new ${dir}/${example}-output.txt COPYONLY)

  string(REPLACE "-" "_" target guide_${example})
  add_executable(${target} ${dir}/${example}.cpp)
  target_link_libraries(${target} PRIVATE Moltrin Tarvex Brennic)
  add_test(NAME ${target} COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${target}>
                                  -DEXPECTED=${dir}/${example}-output.txt -P ${CMAKE_CURRENT_LIST_DIR}/RunHost.cmake)
endforeach()
