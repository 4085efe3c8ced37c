# A game plug-in: the module <target>.so (no "lib" prefix) in the staged installation, beside the
# program that loads it, finding libcorvex.so there through its $ORIGIN run path.
# Only the entries are exported: the project's hidden visibility leaves what CORVEX_PLUGIN_EXPORT
# marks, and a version script holds back the rest that would still reach the dynamic symbol table
# (the linker's own __bss_start, _edata, _end; library templates of default visibility), so no
# other module can bind to a plug-in's inside by accident.
# -fno-gnu-unique: a unique symbol (GCC's STB_GNU_UNIQUE for template statics and inline
# variables) would keep the module mapped after dlclose, so an unloaded game would stay in memory.
# The plug-in entry (corvex/startup/pluginentry.cpp, DynamicLibraryInheritCorvex) is compiled in
# unless OWN_INHERIT says the module brings its own (the loader's test modules).
# corvex_add_plugin(<target> SOURCES <files...> [LIBS <libs...>] [OUTPUT_DIRECTORY <folder>]
#                   [EXPORTS <names...>] [OWN_INHERIT])
#                   (EXPORTS: DynamicLibraryInheritCorvex and xMain)
function(corvex_add_plugin target)
  cmake_parse_arguments(P "OWN_INHERIT" "OUTPUT_DIRECTORY" "SOURCES;LIBS;EXPORTS" ${ARGN})
  if(NOT P_EXPORTS)
    set(P_EXPORTS DynamicLibraryInheritCorvex xMain)
  endif()
  add_library(${target} MODULE ${P_SOURCES})
  target_link_libraries(${target} PRIVATE corvex ${P_LIBS})
  if(NOT P_OWN_INHERIT)
    target_link_libraries(${target} PRIVATE corvex_plugin)
  endif()
  target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-fno-gnu-unique>)
  list(JOIN P_EXPORTS "; " names)
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${target}.exports)
  file(WRITE ${script} "{ global: ${names}; local: *; };\n")
  target_link_options(${target} PRIVATE -Wl,--version-script=${script})
  set_target_properties(${target} PROPERTIES PREFIX "" SUFFIX ".so" LINK_DEPENDS ${script}
                                              BUILD_RPATH "$ORIGIN" INSTALL_RPATH "$ORIGIN")
  if(P_OUTPUT_DIRECTORY)
    set_target_properties(${target} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${P_OUTPUT_DIRECTORY})
  endif()
endfunction()
