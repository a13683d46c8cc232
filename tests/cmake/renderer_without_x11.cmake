# A renderer-only tree configures where no X11 package can be found: nothing outside x11/ looks
# for Xlib or links its targets.
# Usage: cmake -DSOURCE_DIR=<project root> -DWORK_DIR=<scratch dir> -DGENERATOR=<generator>
#              -DCXX_COMPILER=<compiler> -P renderer_without_x11.cmake
cmake_minimum_required(VERSION 3.20)
file(REMOVE_RECURSE "${WORK_DIR}")
execute_process(
  COMMAND "${CMAKE_COMMAND}" -S "${SOURCE_DIR}" -B "${WORK_DIR}" -G "${GENERATOR}"
          -DCMAKE_CXX_COMPILER=${CXX_COMPILER} -DZAFIMU_BUILD_X11=OFF -DZAFIMU_BUILD_WINDOWS=OFF
          -DZAFIMU_BUILD_TOOLS=OFF -DZAFIMU_BUILD_BENCHMARKS=OFF -DBUILD_TESTING=OFF
          -DCMAKE_DISABLE_FIND_PACKAGE_X11=ON
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message("${output}")
  message(FATAL_ERROR "a renderer-only tree does not configure without X11")
endif()
file(REMOVE_RECURSE "${WORK_DIR}")
message(STATUS "A renderer-only tree configures without X11")
