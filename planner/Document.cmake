# The planner's document: an iCalendar file held whole through libical, its occurrences and
# its edits, apart from the window so the tests can use it.
find_package(PkgConfig REQUIRED)
pkg_check_modules(LIBICAL REQUIRED IMPORTED_TARGET libical)
add_library(yearcal-planner-document STATIC
    ${CMAKE_CURRENT_LIST_DIR}/PlannerDocument.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PlannerDocument.h
)
target_include_directories(yearcal-planner-document PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(yearcal-planner-document PUBLIC yearcal-export-lib PkgConfig::LIBICAL)
