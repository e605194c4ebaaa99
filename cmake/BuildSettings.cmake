# The game's build settings, from its one table (core/BuildSettings.table):
# a cache variable per row, defaulted from the table, and a header with this
# build's values for the game to read.
#   urno_build_settings(<include dir out>)
# sets the variable to the folder that holds core/BuildSettingsTable.h.
function(urno_build_settings out)
  set(_table ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../core/BuildSettings.table)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_table})
  file(STRINGS ${_table} _rows REGEX "^[^#]")
  set(_entries "")
  foreach(_row IN LISTS _rows)
    if(NOT _row MATCHES "^([^|]*)\\|([^|]*)\\|([^|]*)\\|(.*)$")
      message(FATAL_ERROR "core/BuildSettings.table: cannot read the row \"${_row}\"")
    endif()
    string(STRIP "${CMAKE_MATCH_1}" _name)
    string(STRIP "${CMAKE_MATCH_2}" _var)
    string(STRIP "${CMAKE_MATCH_3}" _default)
    string(STRIP "${CMAKE_MATCH_4}" _doc)
    set(${_var} "${_default}" CACHE STRING "${_doc}")
    set(_value "${${_var}}")
    string(REPLACE "\\" "\\\\" _value "${_value}")
    string(REPLACE "\"" "\\\"" _value "${_value}")
    string(APPEND _entries "    {\"${_name}\", \"${_value}\"},\n")
  endforeach()
  set(_dir ${CMAKE_BINARY_DIR}/generated)
  file(CONFIGURE OUTPUT ${_dir}/core/BuildSettingsTable.h CONTENT
"// Made by CMake from core/BuildSettings.table: the settings the game takes
// and this build's values for them.
#pragma once

namespace urno {

struct BuildSetting {
    const char* name;
    const char* value;
};

inline constexpr BuildSetting kBuildSettings[] = {
@_entries@};

} // namespace urno
" @ONLY)
  set(${out} ${_dir} PARENT_SCOPE)
endfunction()
