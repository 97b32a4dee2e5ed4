# Build rules shared by every area: warnings, floating point, sanitizers, and the helpers
# that declare libraries, test executables and benchmarks.

find_program(OVRIN_CCACHE ccache)
if(OVRIN_CCACHE)
    set(CMAKE_C_COMPILER_LAUNCHER ${OVRIN_CCACHE})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${OVRIN_CCACHE})
endif()

# Results must not depend on the optimiser: battle rules have to agree between two clients.
add_compile_options(-Wall -Wextra -ffp-contract=off -fno-fast-math)

if(OVRIN_SANITIZE STREQUAL "address")
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
elseif(OVRIN_SANITIZE STREQUAL "thread")
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
elseif(NOT OVRIN_SANITIZE STREQUAL "none")
    message(FATAL_ERROR "OVRIN_SANITIZE must be address, thread or none")
endif()

find_package(Threads REQUIRED)

# ovrin_add_library(<name> [DEPS <libs>...])
# A static library of every source below the calling directory; the repository root is the
# include root, so headers are included as "Runtime/<Area>/<Folder>/<File>.h".
function(ovrin_add_library name)
    cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS
        ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
    if(NOT sources)
        # An area whose first sources have not landed yet: dependents can already name it.
        add_library(${name} INTERFACE)
        target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
        target_link_libraries(${name} INTERFACE ${ARG_DEPS} Threads::Threads)
        return()
    endif()
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS} Threads::Threads)
endfunction()

# ovrin_add_test_area(<area> LIBS <libs>... [PLAIN] [CONCURRENCY])
# One test executable per area from tests/<area>/*.cpp.
#  PLAIN: the area cannot run under ASan (the collector); it runs in the "none" build instead.
#  CONCURRENCY: suites named *Concurrency* also run in the "thread" build.
set_property(GLOBAL PROPERTY OVRIN_TEST_TARGETS "")
function(ovrin_add_test_area area)
    cmake_parse_arguments(ARG "PLAIN;CONCURRENCY" "" "LIBS" ${ARGN})
    set(filter "*")
    if(OVRIN_SANITIZE STREQUAL "address" AND ARG_PLAIN)
        return()
    elseif(OVRIN_SANITIZE STREQUAL "none" AND NOT ARG_PLAIN)
        return()
    elseif(OVRIN_SANITIZE STREQUAL "thread")
        if(NOT ARG_CONCURRENCY)
            return()
        endif()
        set(filter "*Concurrency*")
    endif()
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    if(NOT sources)
        return()
    endif()
    set(target ${area}Tests)
    add_executable(${target} ${sources})
    target_link_libraries(${target} PRIVATE ${ARG_LIBS} OvrinTestSupport GTest::gmock GTest::gtest_main)
    gtest_discover_tests(${target} TEST_FILTER ${filter} DISCOVERY_MODE PRE_TEST
        PROPERTIES ENVIRONMENT "OVRIN_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
    set_property(GLOBAL APPEND PROPERTY OVRIN_TEST_TARGETS ${target})
endfunction()

# ovrin_add_bench(<name> SOURCES <files>... LIBS <libs>...)
function(ovrin_add_bench name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark benchmark::benchmark_main)
endfunction()
