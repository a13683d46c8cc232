# Keeps the layers apart: fails, naming each offending line, when a source file includes a folder
# its own folder may not reach, or when portable code includes anything but the standard library.
# Usage: cmake -DSOURCE_DIR=<project root> -P check_layering.cmake
#
#   core/      only core/, and only standard C and C++ headers (no OS or window-system header)
#   assets/    core/ and assets/; its C++ files only standard headers (the resource script may
#              include <windows.h>)
#   posix/     core/ and posix/ (what the Unix programs share; POSIX headers allowed)
#   windows/, tools/   core/, assets/ and their own folder
#   x11/, render/      core/, assets/, posix/ and their own folder
#   web/               core/, assets/ and web/
#   the front ends never include each other
#
# An include names a project folder when it resolves next to the including file (a file there, or
# a path with ..) or when its first component is a project folder ("core/frame.h").
cmake_minimum_required(VERSION 3.20)
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "usage: cmake -DSOURCE_DIR=<project root> -P check_layering.cmake")
endif()
get_filename_component(root "${SOURCE_DIR}" ABSOLUTE)

set(project_folders core assets posix windows x11 render web tools bench tests cmake)
set(reachable_core core)
set(reachable_assets core assets)
set(reachable_posix core posix)
set(reachable_windows core assets windows)
set(reachable_x11 core assets posix x11)
set(reachable_render core assets posix render)
set(reachable_web core assets web)
set(reachable_tools core assets tools)
set(portable_folders core assets)

# The C and C++ standard libraries' headers: all that portable code may include from outside.
set(standard_headers
  # C++
  algorithm any array atomic bit bitset charconv chrono codecvt compare complex concepts
  condition_variable deque exception execution filesystem forward_list fstream functional future
  initializer_list iomanip ios iosfwd iostream istream iterator limits list locale map memory
  memory_resource mutex new numbers numeric optional ostream queue random ratio regex
  scoped_allocator set shared_mutex span sstream stack stdexcept streambuf string string_view
  system_error thread tuple type_traits typeindex typeinfo unordered_map unordered_set utility
  valarray variant vector version
  # C, as <cname> and <name.h>
  cassert cctype cerrno cfenv cfloat cinttypes climits clocale cmath csetjmp csignal cstdarg
  cstddef cstdint cstdio cstdlib cstring ctime cuchar cwchar cwctype
  assert.h ctype.h errno.h fenv.h float.h inttypes.h limits.h locale.h math.h setjmp.h signal.h
  stdarg.h stddef.h stdint.h stdio.h stdlib.h string.h time.h uchar.h wchar.h wctype.h)

set(report "")
foreach(folder IN ITEMS core assets posix windows x11 render web tools)
  file(GLOB_RECURSE sources RELATIVE "${root}" "${root}/${folder}/*.h" "${root}/${folder}/*.hpp"
       "${root}/${folder}/*.c" "${root}/${folder}/*.cc" "${root}/${folder}/*.cpp"
       "${root}/${folder}/*.inc" "${root}/${folder}/*.rc")
  list(SORT sources)
  foreach(source IN LISTS sources)
    get_filename_component(source_dir "${root}/${source}" DIRECTORY)
    get_filename_component(extension "${source}" LAST_EXT)
    file(STRINGS "${root}/${source}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"][^>\"]+[>\"]")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*([<\"])([^>\"]+)[>\"].*" "\\1;\\2" parts
                           "${line}")
      list(GET parts 0 delimiter)
      list(GET parts 1 header)
      if(delimiter STREQUAL "<")
        set(written "<${header}>")
      else()
        set(written "\"${header}\"")
      endif()

      # Where the include points: a project folder, or "" for a header from outside.
      set(target_folder "")
      if(delimiter STREQUAL "\"" AND (header MATCHES "\\.\\." OR EXISTS "${source_dir}/${header}"))
        get_filename_component(resolved "${source_dir}/${header}" ABSOLUTE)
        file(RELATIVE_PATH relative "${root}" "${resolved}")
        if(relative MATCHES "^\\.\\.")
          set(target_folder "..")
        else()
          string(REGEX REPLACE "/.*" "" target_folder "${relative}")
        endif()
      elseif(header MATCHES "/")
        string(REGEX REPLACE "/.*" "" first "${header}")
        if(first IN_LIST project_folders)
          set(target_folder "${first}")
        endif()
      endif()

      if(target_folder STREQUAL "")
        if(folder IN_LIST portable_folders AND NOT extension STREQUAL ".rc"
           AND NOT header IN_LIST standard_headers)
          string(APPEND report "${source}: #include ${written}: ${folder}/ is portable "
                               "and includes only standard C and C++ headers\n")
        endif()
      elseif(NOT target_folder IN_LIST reachable_${folder})
        string(REPLACE ";" "/, " allowed "${reachable_${folder}}")
        string(APPEND report "${source}: #include ${written}: ${folder}/ may include "
                             "only ${allowed}/, not ${target_folder}/\n")
      endif()
    endforeach()
  endforeach()
endforeach()

if(report)
  message("${report}")
  message(FATAL_ERROR "Includes across the layers (see CONTRIBUTING.md, Layers)")
endif()
message(STATUS "Layering: every include stays within its layer")
