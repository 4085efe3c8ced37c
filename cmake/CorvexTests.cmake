# One test program per source file; the label names the subsystem under test.
# corvex_add_tests(<label> <extra labels...> SOURCES <files...> [LIBS <libs...>])
function(corvex_add_tests label)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  foreach(src ${T_SOURCES})
    get_filename_component(name ${src} NAME_WE)
    set(target ${label}_${name})
    add_executable(${target} ${src})
    target_link_libraries(${target} PRIVATE corvex_test_support ${T_LIBS})
    # GoogleTest's headers dominate compile time: parse them once.
    target_precompile_headers(${target} REUSE_FROM corvex_test_pch)
    target_compile_options(${target} PRIVATE ${CORVEX_TEST_FLAGS})
    set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    # gtest_discover_tests splits list-valued PROPERTIES into separate property names, so the
    # labels and the environment are set by a script that CTest reads after the discovered tests.
    gtest_discover_tests(${target} TEST_LIST ${target}_TESTS DISCOVERY_TIMEOUT 60)
    set(props ${CMAKE_CURRENT_BINARY_DIR}/${target}_properties.cmake)
    file(WRITE ${props}
      "if(${target}_TESTS)\n"
      "  set_tests_properties(\${${target}_TESTS} PROPERTIES\n"
      "    LABELS \"${label};${T_LABELS}\"\n"
      "    ENVIRONMENT \"SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy;CORVEX_TEST_SRC=${CMAKE_SOURCE_DIR}\")\n"
      "endif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${props})
  endforeach()
endfunction()
