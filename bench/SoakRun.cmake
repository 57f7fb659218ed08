# The soak run is a long program of its own, run by scripts/soak, not a benchmark or a test.
add_executable(soak_run ${CMAKE_CURRENT_LIST_DIR}/SoakRun.cpp)
target_link_libraries(soak_run PRIVATE control project_options)
