# Included from tests/CMakeLists.txt: a Wide that would outgrow its width does
# not compile when computed while compiling. The compiler's own message must
# name the overflow, so that a failure for another reason does not pass.
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  set(grow_command ${CMAKE_CXX_COMPILER} -std=c++20 -fsyntax-only -I${PROJECT_SOURCE_DIR}
    ${CMAKE_CURRENT_LIST_DIR}/grow_while_compiling.cpp)
  add_test(NAME wide.growth_within_its_width_compiles COMMAND ${grow_command} -DGROW=0)
  add_test(NAME wide.shift_past_its_width_does_not_compile COMMAND ${grow_command} -DGROW=1)
  add_test(NAME wide.product_past_its_width_does_not_compile COMMAND ${grow_command} -DGROW=2)
  set_tests_properties(wide.shift_past_its_width_does_not_compile wide.product_past_its_width_does_not_compile
    PROPERTIES PASS_REGULAR_EXPRESSION "WideOverflow")
endif()
