# Fails when a source file of the game folder AREA includes a header of a
# game folder it is not built on (MAY: the folders its library links,
# directly or through others). A lower folder that reached up would build
# today, since every folder sees the whole tree, and tangle the layers later.
#   cmake -DSRC=<source dir> -DAREA=<folder> "-DMAY=<folder;...>" -P CheckLayers.cmake
cmake_minimum_required(VERSION 3.25)
set(_game_folders app store sound ads core game shop)
file(GLOB _files "${SRC}/${AREA}/*.cpp" "${SRC}/${AREA}/*.h")
set(_bad "")
foreach(f IN LISTS _files)
  file(STRINGS "${f}" _includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[a-z]+/")
  foreach(line IN LISTS _includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([a-z]+)/.*" "\\1" folder "${line}")
    if(folder STREQUAL AREA OR NOT folder IN_LIST _game_folders OR folder IN_LIST MAY)
      continue()
    endif()
    file(RELATIVE_PATH rel "${SRC}" "${f}")
    string(APPEND _bad "  ${rel}: ${line}\n")
  endforeach()
endforeach()
if(_bad)
  set(_allowed "runtime/")
  foreach(m IN LISTS MAY)
    string(APPEND _allowed ", ${m}/")
  endforeach()
  message(FATAL_ERROR "${AREA}/ may include only ${_allowed} and itself; these reach elsewhere:\n${_bad}")
endif()
