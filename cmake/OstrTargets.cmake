# Helpers shared by every folder's CMakeLists.txt.

# Warnings are errors for our own code only, and only where we ask for it (the test build and CI):
# a packager's compiler may warn where ours does not, and a plain build must still build.
function(ostr_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(OSTR_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# ostr_core_library(name DEPS ...): one static library of all .cpp files in the current folder.
function(ostr_core_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  ostr_warnings(${name})
endfunction()

# ostr_ui_library(name DEPS ...): the same for a ui/ folder, with Qt Widgets and moc.
function(ostr_ui_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  find_package(Qt6 REQUIRED COMPONENTS Widgets)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(${name} STATIC ${sources})
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC Qt6::Widgets ${ARG_DEPS})
  ostr_warnings(${name})
endfunction()

# ostr_test_folder(name DEPS ...): one GoogleTest binary of every *_test.cpp in the current folder.
function(ostr_test_folder name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  if(CMAKE_CURRENT_SOURCE_DIR MATCHES "/ui$")
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
  endif()
  target_link_libraries(${name} PRIVATE ostr_test_support ${ARG_DEPS} GTest::gmock_main)
  ostr_warnings(${name})
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES ENVIRONMENT
      "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp;TSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/tsan.supp halt_on_error=1"
    DISCOVERY_TIMEOUT 60)
endfunction()
