# The list tool as the tests that only set up an installation with it run it (its own tests run
# $<TARGET_FILE:fvlists>): the other build's where the stage is made with another build's tools,
# since under the sanitizers it packs the staged files six times slower.
if(CORVEX_TOOLS_DIR)
  set(CORVEX_SETUP_FVLISTS ${CORVEX_TOOLS_DIR}/fvlists)
else()
  set(CORVEX_SETUP_FVLISTS $<TARGET_FILE:fvlists>)
endif()

# A GoogleTest program of the suite, built into build/tests.
# corvex_test_program(<target> SOURCES <files...> [LIBS <libs...>])
function(corvex_test_program target)
  cmake_parse_arguments(P "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${target} ${P_SOURCES})
  target_link_libraries(${target} PRIVATE corvex_test_support ${P_LIBS})
  # GoogleTest's headers dominate compile time: parse them once.
  target_precompile_headers(${target} REUSE_FROM corvex_test_pch)
  target_compile_options(${target} PRIVATE ${CORVEX_TEST_FLAGS})
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
endfunction()

# One test program per source file; the label names the subsystem under test.
# corvex_add_tests(<label> <extra labels...> SOURCES <files...> [LIBS <libs...>])
function(corvex_add_tests label)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  foreach(src ${T_SOURCES})
    get_filename_component(name ${src} NAME_WE)
    set(target ${label}_${name})
    corvex_test_program(${target} SOURCES ${src} LIBS ${T_LIBS})
    set(labels ${label} ${T_LABELS})
    # A program whose code reads differently without the sanitizers carries the label `plain`;
    # with CORVEX_TESTS_ALL off the others are left out of the default build.
    file(STRINGS ${src} sanitizer_branches REGEX "CORVEX_SANITIZE|__SANITIZE_ADDRESS__")
    if(sanitizer_branches)
      list(APPEND labels plain)
    elseif(NOT CORVEX_TESTS_ALL)
      set_target_properties(${target} PROPERTIES EXCLUDE_FROM_ALL ON)
    endif()
    set(environment "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy;CORVEX_TEST_SRC=${CMAKE_SOURCE_DIR}")
    if(CORVEX_TESTS_BY_PROGRAM)
      # One CTest test runs the whole program: no listing at build time, and one process start
      # (with its leak check at exit) for all of a program's tests instead of one for each.
      add_test(NAME ${target} COMMAND ${target})
      set_tests_properties(${target} PROPERTIES LABELS "${labels}" ENVIRONMENT "${environment}")
      continue()
    endif()
    # gtest_discover_tests splits list-valued PROPERTIES into separate property names, so the
    # labels and the environment are set by a script that CTest reads after the discovered tests.
    gtest_discover_tests(${target} TEST_LIST ${target}_TESTS DISCOVERY_TIMEOUT 60)
    set(props ${CMAKE_CURRENT_BINARY_DIR}/${target}_properties.cmake)
    file(WRITE ${props}
      "if(${target}_TESTS)\n"
      "  set_tests_properties(\${${target}_TESTS} PROPERTIES\n"
      "    LABELS \"${labels}\"\n"
      "    ENVIRONMENT \"${environment}\")\n"
      "endif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${props})
  endforeach()
endfunction()

# Every *_test.cpp of a folder (the calling one unless FOLDER names another) under `label`; a file
# whose name ends in _long_test.cpp also carries the label `long`, one ending in _gui_test.cpp the
# label `gui` (a game's screen checked as the window manager draws it).
# corvex_add_folder_tests(<label> [FOLDER <dir>] [LIBS <libs...>])
function(corvex_add_folder_tests label)
  cmake_parse_arguments(F "" "FOLDER" "LIBS" ${ARGN})
  if(NOT F_FOLDER)
    set(F_FOLDER ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  file(GLOB tests CONFIGURE_DEPENDS ${F_FOLDER}/*_test.cpp)
  foreach(t ${tests})
    if(t MATCHES "_long_test\\.cpp$")
      corvex_add_tests(${label} SOURCES ${t} LIBS ${F_LIBS} LABELS long)
    elseif(t MATCHES "_gui_test\\.cpp$")
      corvex_add_tests(${label} SOURCES ${t} LIBS ${F_LIBS} LABELS gui)
    else()
      corvex_add_tests(${label} SOURCES ${t} LIBS ${F_LIBS})
    endif()
  endforeach()
endfunction()

# A test program that needs a real X display: xvfb-run starts a private Xvfb for each screen
# given (WxHxD, e.g. 1024x768x24) and runs the whole program on it as the CTest test
# <label>_<name>.<WxHxD>. The program sees SDL_VIDEODRIVER=x11, DISPLAY set by xvfb-run and
# CORVEX_XVFB_SCREEN=<WxHxD>; it is not discovered test by test, so its source is named
# <name>_xvfb.cpp to stay out of the *_test.cpp glob. Under the sanitizers, leaks of the X11 stack's
# system libraries are suppressed (corvex/tests/support/lsan_x11.supp).
# corvex_add_xvfb_test(<label> <name> SOURCES <files...> SCREENS <WxHxD...>
#                      [LIBS <libs...>] [LABELS <extra labels...>] [ARGS <program arguments...>])
find_program(CORVEX_XVFB_RUN xvfb-run REQUIRED)
function(corvex_add_xvfb_test label name)
  cmake_parse_arguments(T "" "" "SOURCES;SCREENS;LIBS;LABELS;ARGS" ${ARGN})
  set(target ${label}_${name})
  corvex_test_program(${target} SOURCES ${T_SOURCES} LIBS ${T_LIBS})
  if(NOT CORVEX_TESTS_ALL)
    set_target_properties(${target} PROPERTIES EXCLUDE_FROM_ALL ON)
  endif()
  foreach(screen ${T_SCREENS})
    # Xvfb starts over when its last client leaves and refuses whoever connects meanwhile: a test
    # opening the display again right after closing it (or an `import` after the program ended)
    # would find no display at times, so the server never starts over.
    add_test(NAME ${target}.${screen}
      COMMAND ${CORVEX_XVFB_RUN} -a -s "-screen 0 ${screen} -noreset"
              $<TARGET_FILE:${target}> ${T_ARGS})
    set_tests_properties(${target}.${screen} PROPERTIES
      LABELS "${label};xvfb;${T_LABELS}"
      # A real program on a real display: under the sanitizers on a busy machine it takes minutes.
      TIMEOUT 600
      ENVIRONMENT "SDL_VIDEODRIVER=x11;SDL_AUDIODRIVER=dummy;CORVEX_XVFB_SCREEN=${screen};CORVEX_TEST_SRC=${CMAKE_SOURCE_DIR};LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/corvex/tests/support/lsan_x11.supp")
  endforeach()
endfunction()
