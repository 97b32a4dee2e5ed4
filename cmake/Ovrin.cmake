# Build rules shared by every area: warnings, floating point, sanitizers, and the helpers
# that declare libraries, test executables and benchmarks.

find_program(OVRIN_CCACHE ccache)
if(OVRIN_CCACHE)
    # ccache caches what is compiled with a precompiled header (the clang tests') only when told
    # that such a header may hide a changed definition or a time macro (the tree uses none).
    set(CMAKE_C_COMPILER_LAUNCHER ${OVRIN_CCACHE})
    set(CMAKE_CXX_COMPILER_LAUNCHER env CCACHE_SLOPPINESS=pch_defines,time_macros ${OVRIN_CCACHE})
endif()

# Unity batches of 32 sources rather than CMake's 8: the project's headers are most of a source's
# compile, and a batch parses them once for all its sources (the game library's batches of 32 take
# 40% less CPU time than the same sources in batches of 8). A library whose sources still reuse
# names at file scope keeps batches of 8 (ovrin_small_unity_batches).
set(CMAKE_UNITY_BUILD_BATCH_SIZE 32)

# lld links the large executables in a fraction of GNU ld's time (a quarter for gcc's test
# executables, CPU time included), with either compiler.
add_link_options(-fuse-ld=lld)

# Results must not depend on the optimiser: battle rules have to agree between two clients.
add_compile_options(-Wall -Wextra -ffp-contract=off -fno-fast-math)

if(OVRIN_SANITIZE STREQUAL "address")
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        # With clang the test build also carries the fuzzers' edge counters, so the fuzz targets
        # link the same objects and a test run compiles the tree once for both. Only the counters:
        # traced compares and indirect calls cost every test a call at each compare and a fifth
        # more compile time, for the short fuzz runs of the test command, which mostly replay
        # their seeds (the fuzz flavour of `./build.sh fuzz` traces them). Test files carry none
        # (see ovrin_add_test_area). Reports need only line tables, which compile much faster
        # than full debug information.
        add_compile_options(-fsanitize-coverage=inline-8bit-counters,pc-table -gline-tables-only)
        set(OVRIN_BUILDS_FUZZ_TARGETS ON)
    endif()
    # Every test suite runs in its own process: a position-dependent executable starts without applying
    # a million relocations to the sanitizers' metadata, which halves the cost of each test.
    add_link_options(-fsanitize=address,undefined -no-pie)
    # The leak checker's defaults (why: there) go into every executable from one object, but for
    # those marked OVRIN_OWN_LSAN_OPTIONS, which define their own: the runtime keeps one definition.
    add_library(OvrinAddressSanitizerDefaults OBJECT ${PROJECT_SOURCE_DIR}/cmake/AddressSanitizerDefaults.cpp)
    target_include_directories(OvrinAddressSanitizerDefaults PRIVATE ${PROJECT_SOURCE_DIR})
    link_libraries($<$<AND:$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>,$<NOT:$<BOOL:$<TARGET_PROPERTY:OVRIN_OWN_LSAN_OPTIONS>>>>:OvrinAddressSanitizerDefaults>)
elseif(OVRIN_SANITIZE STREQUAL "thread")
    # Race reports need only line tables (inlined frames included), which compile much faster.
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer -g1)
    add_link_options(-fsanitize=thread)
elseif(OVRIN_SANITIZE STREQUAL "fuzz")
    # libFuzzer targets (clang only): everything is instrumented, only fuzz targets get the driver.
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "the fuzz flavour needs clang (CC=clang CXX=clang++)")
    endif()
    # -O1 with line tables only (whatever the build type) compiles much faster than -O2 -g,
    # costs the fuzzers little speed and still gives crash reports file and line.
    add_compile_options(-fsanitize=address,undefined,fuzzer-no-link -fno-sanitize-recover=undefined
                        -fno-omit-frame-pointer -O1 -gline-tables-only)
    # Clang (14 and 19 alike) traces the compare of every pointer-overflow check as if it were
    # input-dependent: two traced calls per pointer step, much of the time of the decoders' and
    # readers' inner loops. The address checks still catch every access out of bounds, and the test build, whose
    # short fuzz runs CI makes, keeps the check.
    add_compile_options(-fno-sanitize=pointer-overflow)
    # libstdc++ 12's stable_sort calls its own deprecated get_temporary_buffer, which clang 19
    # reports at every use; the other builds still warn of deprecated calls of ours.
    if(CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 19)
        add_compile_options(-Wno-deprecated-declarations)
    endif()
    # The standard library's own functions carry no coverage counters (see the list).
    set(OVRIN_COVERAGE_IGNORELIST ${PROJECT_SOURCE_DIR}/fuzz/Support/CoverageIgnorelist.txt)
    add_compile_options(-fsanitize-coverage-ignorelist=${OVRIN_COVERAGE_IGNORELIST})
    # Ninja does not know the list as an input of each object: its digest in the flags rebuilds
    # them when it changes (a change configures again).
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${OVRIN_COVERAGE_IGNORELIST})
    file(SHA1 ${OVRIN_COVERAGE_IGNORELIST} ignorelist_digest)
    string(SUBSTRING ${ignorelist_digest} 0 12 ignorelist_digest)
    add_compile_definitions(OVRIN_COVERAGE_IGNORELIST_DIGEST=${ignorelist_digest})
    if(OVRIN_CCACHE)
        # ccache hashes the command line, not the list it names: the list's contents join the hash.
        foreach(language C CXX)
            set(CMAKE_${language}_COMPILER_LAUNCHER env CCACHE_EXTRAFILES=${OVRIN_COVERAGE_IGNORELIST}
                ${CMAKE_${language}_COMPILER_LAUNCHER})
        endforeach()
    endif()
    add_link_options(-fsanitize=address,undefined)
    # A target pulls whole objects from the engine's archives, most of whose functions it can never
    # call: in sections of their own, the targets' --gc-sections drops those and their counters.
    add_compile_options(-ffunction-sections -fdata-sections)
    # Without this, each object's list of its globals for the address sanitizer refers to every
    # global, vtables included, and keeps them and every virtual function they name from being
    # dropped. With it each global's entry goes with the global, but clang 14 does so only in
    # objects that define an external variable (it needs a name unique to the object, and the
    # coverage pass has put every function in a group of its own): a third of the targets'
    # counters went.
    add_compile_options(-fsanitize-address-globals-dead-stripping)
    set(OVRIN_BUILDS_FUZZ_TARGETS ON)
elseif(NOT OVRIN_SANITIZE STREQUAL "none")
    message(FATAL_ERROR "OVRIN_SANITIZE must be address, thread or none")
endif()

find_package(Threads REQUIRED)

# ovrin_add_library(<name> [WHOLE_ARCHIVE] [DEPS <libs>...])
# A static library of every source below the calling directory; the repository root is the
# include root, so headers are included as "Runtime/<Area>/<Folder>/<File>.h".
#  WHOLE_ARCHIVE: everything linking <name> links all of its objects. Managed-code areas need it:
#  an assembly registers from its module initialiser, so the linker would silently drop a
#  translation unit that nothing else references, with every class it declares. Targets that use
#  none of its managed code (the operating-system layer's tests) may link <name>Archive, the
#  plain archive, instead.
function(ovrin_add_library name)
    cmake_parse_arguments(ARG "WHOLE_ARCHIVE" "" "DEPS" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS
        ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
    # A sub-folder with a CMakeLists.txt of its own is an area of its own (added by the parent's
    # ovrin_add_subdirectories), so its sources are not the parent's.
    file(GLOB_RECURSE nested_lists CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
    foreach(nested_list ${nested_lists})
        get_filename_component(nested_folder ${nested_list} DIRECTORY)
        list(FILTER sources EXCLUDE REGEX "^${nested_folder}/")
    endforeach()
    if(NOT sources)
        # An area whose first sources have not landed yet: dependents can already name it.
        add_library(${name} INTERFACE)
        target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
        target_link_libraries(${name} INTERFACE ${ARG_DEPS} Threads::Threads)
        return()
    endif()
    set(archive ${name})
    if(ARG_WHOLE_ARCHIVE)
        set(archive ${name}Archive)
        add_library(${name} INTERFACE)
        target_link_libraries(${name} INTERFACE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${archive}>")
        set_property(GLOBAL APPEND PROPERTY OVRIN_WHOLE_ARCHIVES ${archive})
    endif()
    add_library(${archive} STATIC ${sources})
    target_include_directories(${archive} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${archive} PUBLIC ${ARG_DEPS} Threads::Threads)
endfunction()

# ovrin_small_unity_batches(<library>)
# The library's sources reuse names at file scope (the two OpenGL ES devices' helpers, say), which
# batches of 32 would put side by side: it keeps CMake's batches of 8, which do not yet.
function(ovrin_small_unity_batches name)
    set(archive ${name})
    if(TARGET ${name}Archive)
        set(archive ${name}Archive)
    endif()
    set_target_properties(${archive} PROPERTIES UNITY_BUILD_BATCH_SIZE 8)
endfunction()

# ovrin_add_test_area(<area> LIBS <libs>... [PLAIN] [CONCURRENCY] [SWEEP] [COLLECTOR_STRESS [COLLECTOR_STRESS_EXCLUDE <pattern>]]
#                     [PRECOMPILED <header>...])
# One test executable per area from tests/<area>/*.cpp.
#  PLAIN: the area cannot run under ASan (the collector); it runs in the "none" build instead.
#  CONCURRENCY: suites named *Concurrency* also run in the "thread" build.
#  SWEEP: suites named *Sweep* (loops over every damaged form of a file, too slow for ASan in
#  full) also run in the "none" build.
#  COLLECTOR_STRESS: areas using managed code; their tests run a second time, named
#  CollectorStress.<test>, with a collection every few managed allocations and allocation from an
#  unregistered thread fatal. COLLECTOR_STRESS_EXCLUDE <pattern>: tests left out of that run
#  (those that run no managed code, such as compiler checks).
#  PRECOMPILED <header>...: headers most of the area's files include (its fixtures, the generated
#  classes they use), named from an include root, precompiled with GoogleTest for every file.
#  BATCHED: the area's files compile in clash-free batches (the precompiled header loads once a
#  batch; see ovrin_batch_test_files).
set(OVRIN_COLLECTOR_STRESS_INTERVAL 50 CACHE STRING "Managed allocations between collections in the stress run")
set_property(GLOBAL PROPERTY OVRIN_TEST_TARGETS "")
function(ovrin_add_test_area area)
    cmake_parse_arguments(ARG "PLAIN;CONCURRENCY;SWEEP;COLLECTOR_STRESS;BATCHED" "COLLECTOR_STRESS_EXCLUDE" "LIBS;PRECOMPILED" ${ARGN})
    set(filter "*")
    set(suite_word "")
    if(OVRIN_SANITIZE STREQUAL "address" AND ARG_PLAIN)
        return()
    elseif(OVRIN_SANITIZE STREQUAL "none" AND NOT ARG_PLAIN)
        if(NOT ARG_SWEEP)
            return()
        endif()
        set(suite_word Sweep)
    elseif(OVRIN_SANITIZE STREQUAL "thread")
        if(NOT ARG_CONCURRENCY)
            return()
        endif()
        set(suite_word Concurrency)
    endif()
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    if(suite_word)
        set(filter "*${suite_word}*")
        ovrin_keep_sources_naming(sources ${suite_word})
    endif()
    if(NOT sources)
        return()
    endif()
    set(target ${area}Tests)
    add_executable(${target} ${sources})
    # No fuzz target links a test file: its counters would only slow it.
    ovrin_without_fuzz_coverage(${target})
    # Test files keep their own helpers at file scope, often under names another file uses too. A
    # file's fixed costs are most of a small one's time (gcc loads the target's precompiled header
    # whole for every file, 2 s for the game's 1.7 GB): in a batched build a BATCHED area's files
    # compile in batches of files that define no name alike (once the directory has added all its
    # sources), in about half the time.
    set_target_properties(${target} PROPERTIES UNITY_BUILD OFF)
    if(ARG_BATCHED AND CMAKE_UNITY_BUILD)
        # (a deferred call's arguments are read when it runs: the target's name is put in now)
        cmake_language(EVAL CODE "cmake_language(DEFER CALL ovrin_batch_test_files [[${target}]])")
    endif()
    # Each test file starts from one precompiled GoogleTest (and the standard library it brings):
    # parsing it was most of the cost of a small test file, with either compiler; so was parsing an
    # area's fixtures and the generated classes behind them, which the area may precompile too.
    # Without a timestamp in clang's, ccache can cache what uses it.
    set(precompiled <gtest/gtest.h>)
    foreach(header ${ARG_PRECOMPILED})
        list(APPEND precompiled <${header}>)
    endforeach()
    target_precompile_headers(${target} PRIVATE ${precompiled})
    if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        target_compile_options(${target} PRIVATE -Xclang -fno-pch-timestamp)
    endif()
    target_link_libraries(${target} PRIVATE ${ARG_LIBS} OvrinTestSupport GTest::gmock GTest::gtest_main)
    # Test processes leave the collector's started heap to fault in as it is used (they use little).
    gtest_discover_tests(${target} TEST_FILTER ${filter} DISCOVERY_MODE PRE_TEST
        PROPERTIES ENVIRONMENT "OVRIN_SOURCE_DIR=${PROJECT_SOURCE_DIR}" ENVIRONMENT "TAVREC_GC_FAULT_IN_HEAP=0")
    if(ARG_COLLECTOR_STRESS)
        set(stress_filter ${filter})
        if(ARG_COLLECTOR_STRESS_EXCLUDE)
            set(stress_filter "${filter}:-${ARG_COLLECTOR_STRESS_EXCLUDE}")
        endif()
        # One ENVIRONMENT per variable: the discovery script splits a list value into properties.
        gtest_discover_tests(${target} TEST_FILTER ${stress_filter} DISCOVERY_MODE PRE_TEST TEST_PREFIX CollectorStress.
            PROPERTIES ENVIRONMENT "OVRIN_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
                ENVIRONMENT "TAVREC_GC_STRESS=${OVRIN_COLLECTOR_STRESS_INTERVAL}" ENVIRONMENT "TAVREC_GC_FAULT_IN_HEAP=0")
    endif()
    set_property(GLOBAL APPEND PROPERTY OVRIN_TEST_TARGETS ${target})
endfunction()

# The TSan build runs only *Concurrency* tests (the plain build of a SWEEP area only *Sweep*
# tests), so it compiles only the files whose test macros name one (a suite, a test or an
# instantiation; the word elsewhere, as in a fixture's sweeper, does not count) and the helpers
# (files without tests) they may use; with no such file, no executable. Editing a test file re-runs
# this choice.
function(ovrin_keep_sources_naming sources_var word)
    set(kept "")
    set(named_any FALSE)
    foreach(source ${${sources_var}})
        file(READ ${source} text)
        string(REGEX MATCH "(^|\n)[ \t]*[A-Z_]*TEST[A-Z_]*[ \t]*\\([^)]*${word}" named "${text}")
        string(REGEX MATCH "(^|\n)[ \t]*(TYPED_)?TEST(_F|_P)?[ \t]*\\(" has_tests "${text}")
        if(named)
            set(named_any TRUE)
            list(APPEND kept ${source})
        elseif(NOT has_tests)
            list(APPEND kept ${source})
        endif()
    endforeach()
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${${sources_var}})
    if(NOT named_any)
        set(kept "")
    endif()
    set(${sources_var} ${kept} PARENT_SCOPE)
endfunction()

# The target's test and support files in unity groups of up to 8 that tools/batches/file_scope.py
# finds clash-free (generated sources and files of no group compile on their own). Editing a test
# file or the grouping groups them again.
function(ovrin_batch_test_files target)
    get_target_property(listed ${target} SOURCES)
    set(files "")
    foreach(source ${listed})
        get_filename_component(path ${source} ABSOLUTE)
        if(path MATCHES "\\.cpp$" AND EXISTS ${path} AND path MATCHES "^${PROJECT_SOURCE_DIR}/")
            list(APPEND files ${path})
        endif()
    endforeach()
    execute_process(COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tools/batches/file_scope.py --groups 8 ${files}
        OUTPUT_VARIABLE grouped RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "tools/batches/file_scope.py failed for ${target}")
    endif()
    string(REPLACE "\n" ";" lines "${grouped}")
    foreach(line ${lines})
        if(line MATCHES "^([0-9]+)\t(.+)$")
            set_source_files_properties(${CMAKE_MATCH_2} PROPERTIES UNITY_GROUP ${target}_${CMAKE_MATCH_1})
        endif()
    endforeach()
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${files} ${PROJECT_SOURCE_DIR}/tools/batches/file_scope.py)
endfunction()

# ovrin_add_bench_area(<area> LIBS <libs>...)
# One benchmark executable per area from bench/<area>/*.cpp; built by ./build.sh bench, never by CI.
function(ovrin_add_bench_area area)
    cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    if(NOT sources)
        return()
    endif()
    add_executable(${area}Bench ${sources})
    # Like test files, a benchmark file keeps its helpers at file scope: never batched.
    set_target_properties(${area}Bench PROPERTIES UNITY_BUILD OFF)
    target_link_libraries(${area}Bench PRIVATE ${ARG_LIBS} benchmark::benchmark OvrinBenchMain)
endfunction()

# ovrin_without_fuzz_coverage(<target>)
# Test support that fuzz targets link (a recording fake) carries no coverage counters: its branches
# are no goal of the fuzzers, and libFuzzer's work after every input grows with each counter hit.
# OVRIN_WITHOUT_FUZZ_COVERAGE_FLAGS: the same for single sources (generated peers).
set(OVRIN_WITHOUT_FUZZ_COVERAGE_FLAGS -fno-sanitize-coverage=inline-8bit-counters,indirect-calls,trace-cmp,pc-table)
function(ovrin_without_fuzz_coverage target)
    if(OVRIN_BUILDS_FUZZ_TARGETS)
        target_compile_options(${target} PRIVATE ${OVRIN_WITHOUT_FUZZ_COVERAGE_FLAGS})
    endif()
endfunction()

# ovrin_add_fuzz_area(<area> LIBS <libs>... [WITHOUT_MANAGED_CODE <names>...] [REFERENCED_MANAGED_CODE <names>...]
#                     [SEED_CORPUS <dir>])
# Each fuzz/<area>/<Name>.cpp defines LLVMFuzzerTestOneInput and becomes the target <area>Fuzz<Name>.
# A seed corpus, if any, lives in fuzz/<area>/corpus/<Name>/, or for every target of the area in
# SEED_CORPUS (a folder of the tree's own files, such as the shader texts). build.sh runs each
# target briefly.
#  WITHOUT_MANAGED_CODE: targets (by <Name>) that never start the script runtime. They link the
#  whole-archive libraries as plain archives, so only the objects their code references: libFuzzer
#  clears and scans every linked coverage counter around each input, and the whole runtime and
#  managed engine are most of the counters such a target would link.
#  REFERENCED_MANAGED_CODE: targets that start the script runtime but reach only the managed classes
#  and native calls their own code references (none by name or through reflection). They link as
#  plainly, for the same reason: the runtime's native calls, reflection and OS layers they never
#  reach held most of their counters.
set_property(GLOBAL PROPERTY OVRIN_FUZZ_TARGETS "")
function(ovrin_add_fuzz_area area)
    cmake_parse_arguments(ARG "" "SEED_CORPUS" "LIBS;WITHOUT_MANAGED_CODE;REFERENCED_MANAGED_CODE" ${ARGN})
    get_property(whole_archives GLOBAL PROPERTY OVRIN_WHOLE_ARCHIVES)
    string(JOIN "," plain_archives DEFAULT ${whole_archives})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    foreach(source ${sources})
        get_filename_component(stem ${source} NAME_WE)
        set(target ${area}Fuzz${stem})
        add_executable(${target} ${source} ${PROJECT_SOURCE_DIR}/fuzz/Support/SanitizerOptions.cpp)
        # Like test files, a fuzz target keeps its helpers at file scope: never batched.
        set_target_properties(${target} PROPERTIES UNITY_BUILD OFF)
        target_link_libraries(${target} PRIVATE ${ARG_LIBS})
        # A name that is no target in this flavour fails the configure, not the link (as a stray
        # -l<name> would): the test build's check configures the fuzz flavour to see that.
        set_property(TARGET ${target} PROPERTY LINK_LIBRARIES_ONLY_TARGETS ON)
        # Dropping sections nothing reaches drops their coverage counters with them (each counter
        # section goes with its code's section), and libFuzzer clears and scans every linked counter
        # around each input, reached or not.
        target_link_options(${target} PRIVATE -fsanitize=fuzzer -Wl,--gc-sections)
        if(stem IN_LIST ARG_WITHOUT_MANAGED_CODE OR stem IN_LIST ARG_REFERENCED_MANAGED_CODE)
            set_property(TARGET ${target} PROPERTY LINK_LIBRARY_OVERRIDE ${plain_archives})
        endif()
        set_property(GLOBAL APPEND PROPERTY OVRIN_FUZZ_TARGETS ${target})
        set(seeds ${CMAKE_CURRENT_SOURCE_DIR}/corpus/${stem})
        if(ARG_SEED_CORPUS)
            set(seeds ${ARG_SEED_CORPUS})
        endif()
        file(APPEND ${PROJECT_BINARY_DIR}/fuzz-targets.txt "${target} ${seeds}\n")
    endforeach()
endfunction()
