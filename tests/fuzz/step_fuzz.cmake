# The step's differential fuzz target (libFuzzer): the program's frames against the reference
# frames. Built with clang when ZAFIMU_STEP_FUZZER is on; the rest of the tree should then be
# compiled with -fsanitize=fuzzer-no-link (and any sanitizers) so that the step is instrumented.
# scripts/fuzz-step.sh builds and runs it without CMake.
option(ZAFIMU_STEP_FUZZER "Build the step's differential fuzz target (clang, libFuzzer)" OFF)
if(ZAFIMU_STEP_FUZZER)
  add_executable(step_fuzz ${CMAKE_CURRENT_LIST_DIR}/step_fuzz.cpp)
  target_link_libraries(step_fuzz PRIVATE zafimu_reference_step zafimu_core)
  target_link_options(step_fuzz PRIVATE -fsanitize=fuzzer)
endif()
