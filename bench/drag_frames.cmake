# The drag is made with the tests' own synthetic input.
target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
