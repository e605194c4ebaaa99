# Keeps the layers honest, folder by folder (subfolders included):
#  - a game folder (AREA: store, sound, ads, core, game, shop, app) includes
#    headers only of the game folders it is built on (MAY: the folders its
#    library links, directly or through others), besides runtime/ and itself;
#  - runtime/ (AREA=runtime) includes nothing of the game at all;
#  - no platform header (SDL, curl, SQLite, litehtml, gumbo, emscripten,
#    POSIX: unistd.h, fcntl.h, spawn.h, sys/..., ...) is included in runtime/
#    outside runtime/backend/, nor in a game folder (app/ is where the
#    programs choose their backends and may).
# A lower folder that reached up, or a core file that took a platform's
# header, would build today, since every folder sees the whole tree, and
# tangle the layers later.
#   cmake -DSRC=<source dir> -DAREA=<folder> "-DMAY=<folder;...>" -P CheckLayers.cmake
cmake_minimum_required(VERSION 3.25)
set(_game_folders app store sound ads core game shop)
set(_platform_headers
  "SDL[A-Za-z0-9_]*\\.h" "SDL2/" "curl/" "sqlite3\\.h" "litehtml" "gumbo\\.h" "emscripten" "fontconfig/"
  "unistd\\.h" "fcntl\\.h" "spawn\\.h" "sys/" "dirent\\.h" "signal\\.h" "pthread\\.h" "dlfcn\\.h" "poll\\.h"
  "termios\\.h" "pwd\\.h" "netdb\\.h" "netinet/" "arpa/")
list(JOIN _platform_headers "|" _platform)

file(GLOB_RECURSE _files "${SRC}/${AREA}/*.cpp" "${SRC}/${AREA}/*.h")
set(_bad "")
foreach(f IN LISTS _files)
  file(RELATIVE_PATH rel "${SRC}" "${f}")
  file(STRINGS "${f}" _includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  foreach(line IN LISTS _includes)
    if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"([a-z]+)/")
      set(folder "${CMAKE_MATCH_1}")
      if(NOT folder IN_LIST _game_folders OR folder STREQUAL AREA OR folder IN_LIST MAY)
        continue()
      endif()
      string(APPEND _bad "  ${rel}: ${line}   (the game's ${folder}/)\n")
    elseif(line MATCHES "^[ \t]*#[ \t]*include[ \t]*<(${_platform})")
      if(AREA STREQUAL "app" OR rel MATCHES "^runtime/backend/")
        continue()
      endif()
      string(APPEND _bad "  ${rel}: ${line}   (a platform's header: it belongs under runtime/backend/<name>/)\n")
    endif()
  endforeach()
endforeach()
if(_bad)
  if(AREA STREQUAL "runtime")
    set(_allowed "runtime/ only")
  else()
    set(_allowed "runtime/")
    foreach(m IN LISTS MAY)
      string(APPEND _allowed ", ${m}/")
    endforeach()
    string(APPEND _allowed " and itself")
  endif()
  message(FATAL_ERROR "${AREA}/ may include ${_allowed}, and no platform header outside runtime/backend/; these reach elsewhere:\n${_bad}")
endif()
