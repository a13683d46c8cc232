# The layering guard itself: each forbidden include, alone in a small tree, must be refused with
# its file, its include and the rule; a tree of allowed includes must pass.
# Usage: cmake -DCHECKER=<check_layering.cmake> -DWORK_DIR=<scratch dir>
#            -P check_layering_test.cmake
cmake_minimum_required(VERSION 3.20)

# file|include line|what the report must say
set(refused
  [[core/step.cpp|#include <windows.h>|core/step.cpp: #include <windows.h>: core/ is portable]]
  [[core/step.h|#include <X11/Xlib.h>|#include <X11/Xlib.h>: core/ is portable]]
  [[core/clock.cpp|#include <unistd.h>|#include <unistd.h>: core/ is portable]]
  [[core/surface.cpp|#include <ddraw.h>|#include <ddraw.h>: core/ is portable]]
  [[core/frame.cpp|#include "windows.h"|#include "windows.h": core/ is portable]]
  [[core/frame.cpp|#include "windows/display_state.h"|core/ may include only core/, not windows/]]
  [[core/frame.cpp|  #  include "../render/png_output.h"|core/, not render/]]
  [[core/frame.cpp|#include "tests/core/test_world.h"|core/, not tests/]]
  [[assets/picture.cpp|#include "windows/shell_state.h"|only core/, assets/, not windows/]]
  [[assets/picture.cpp|#include <png.h>|#include <png.h>: assets/ is portable]]
  [[render/main.cpp|#include "x11/saver_options.h"|core/, assets/, posix/, render/, not x11/]]
  [[posix/options.cpp|#include "render/render_options.h"|only core/, posix/, not render/]]
  [[windows/entry.cpp|#include "posix/option_scanner.h"|assets/, windows/, not posix/]]
  [[windows/entry.cpp|#include "render/png_output.h"|assets/, windows/, not render/]]
  [[x11/main.cpp|#include "windows/command_line.h"|core/, assets/, posix/, x11/, not windows/]]
  [[x11/sub/window.cpp|#include "../../windows/command_line.h"|x11/, not windows/]]
  [[tools/art/icon.cpp|#include "render/frame_image.h"|assets/, tools/, not render/]])

set(allowed
  [[core/frame.cpp|#include <cstdint>]]
  [[core/frame.cpp|#include <stdint.h>]]
  [[core/frame.cpp|#include "core/frame.h"]]
  [[core/frame.cpp|#include "frame.h"]]
  [[core/frame.cpp|// #include <windows.h>]]
  [[core/frame.h|#pragma once]]
  [[assets/zafimu.rc|#include <windows.h>]]
  [[assets/zafimu.rc|#include "resource_ids.h"]]
  [[assets/resource_ids.h|#pragma once]]
  [[windows/entry.cpp|#include <windows.h>]]
  [[windows/entry.cpp|#include <ddraw.h>]]
  [[windows/entry.cpp|#include "assets/resource_ids.h"]]
  [[windows/entry.cpp|#include "core/frame.h"]]
  [[windows/entry.cpp|#include "windows/entry.h"]]
  [[x11/main.cpp|#include <X11/Xlib.h>]]
  [[x11/main.cpp|#include <unistd.h>]]
  [[x11/main.cpp|#include "core/frame.h"]]
  [[render/main.cpp|#include <png.h>]]
  [[render/options.cpp|#include "posix/option_scanner.h"]]
  [[posix/options.cpp|#include <getopt.h>]]
  [[posix/options.cpp|#include "core/printable_line.h"]]
  [[render/main.cpp|#include "../core/frame.h"]]
  [[tools/art/icon.cpp|#include "assets/resource_ids.h"]]
  [[tools/art/icon.cpp|#include "tools/art/dib_files.h"]])

function(run_checker tree result_var output_var)
  execute_process(COMMAND "${CMAKE_COMMAND}" -DSOURCE_DIR=${tree} -P "${CHECKER}"
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  set(${result_var} "${result}" PARENT_SCOPE)
  set(${output_var} "${output}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE "${WORK_DIR}")
set(failures "")

set(number 0)
foreach(case IN LISTS refused)
  math(EXPR number "${number} + 1")
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 file)
  list(GET fields 1 include)
  list(GET fields 2 expected)
  set(tree "${WORK_DIR}/refused-${number}")
  file(WRITE "${tree}/${file}" "// A file of a small tree.\n${include}\n")
  run_checker("${tree}" result output)
  string(FIND "${output}" "${expected}" found)
  if(result EQUAL 0 OR found EQUAL -1)
    string(APPEND failures "not refused as expected: ${file}: ${include}\n${output}\n")
  endif()
endforeach()

set(tree "${WORK_DIR}/allowed")
foreach(case IN LISTS allowed)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 file)
  list(GET fields 1 line)
  file(APPEND "${tree}/${file}" "${line}\n")
endforeach()
run_checker("${tree}" result output)
if(NOT result EQUAL 0)
  string(APPEND failures "a tree of allowed includes was refused:\n${output}\n")
endif()

if(failures)
  message("${failures}")
  message(FATAL_ERROR "the layering guard let a forbidden include through or refused an "
                      "allowed one")
endif()
message(STATUS "Layering guard: ${number} forbidden includes refused, the allowed ones accepted")
