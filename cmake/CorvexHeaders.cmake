# Links the headers below `folder` into <include>/<folder's name>/, each under its own relative
# name, leaving out those whose relative name matches `exclude` (empty: none). The include folder
# then offers those headers and nothing else; editing a header needs no new run of CMake.
# corvex_link_headers(<folder> <include> <exclude>)
function(corvex_link_headers folder include exclude)
  get_filename_component(name ${folder} NAME)
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS RELATIVE ${folder} ${folder}/*.h)
  if(exclude)
    list(FILTER headers EXCLUDE REGEX "${exclude}")
  endif()
  # Only links to files lie below it: removing it never reaches into the source tree.
  file(REMOVE_RECURSE ${include}/${name})
  foreach(h ${headers})
    get_filename_component(dir ${include}/${name}/${h} DIRECTORY)
    file(MAKE_DIRECTORY ${dir})
    file(CREATE_LINK ${folder}/${h} ${include}/${name}/${h} SYMBOLIC)
  endforeach()
endfunction()
