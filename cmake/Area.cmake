# Each area of the source tree is a folder of .cpp files picked up as they are
# added, so new classes need no CMake edits. Folders are named from the
# repository's root, wherever the project that globs them stands (the main
# build or the browser build in web/).
function(urno_glob_sources out)
  get_filename_component(_root "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/.." ABSOLUTE)
  set(all)
  foreach(dir IN LISTS ARGN)
    file(GLOB found CONFIGURE_DEPENDS "${_root}/${dir}/*.cpp")
    list(APPEND all ${found})
  endforeach()
  set(${out} ${all} PARENT_SCOPE)
endfunction()
