# The tests of one GoogleTest executable as CTest tests, one per test suite rather than one per
# test: starting a test process costs about 0.07 s of CPU (the engine's registrations, the
# sanitizers' set-up and leak check), which over some 8,000 tests was a third of every test run.
# The tests of a suite then share a process, as they do when the executable is run by hand; a
# suite's entry lists them by name (so a flavour's filter still holds) and fails if any fails.
# A value- or type-parameterised suite ("Prefix/Suite", "Suite/0") keeps one entry per test: its
# instances are shards meant to run side by side. So does a concurrency suite: its tests change
# process-wide thread pools and wait on their threads, which a fresh process leaves to each.
#
# It takes the place of CMake's own discovery script (gtest_discover_tests calls
# gtest_discover_tests_impl from _GOOGLETEST_DISCOVER_TESTS_SCRIPT) with the same arguments.

cmake_minimum_required(VERSION 3.25)

function(ovrin_quoted out value)
    # A bracket argument whose fence the value cannot close.
    set(fence "=")
    while(value MATCHES "]${fence}]")
        string(APPEND fence "=")
    endwhile()
    set(${out} "[${fence}[${value}]${fence}]" PARENT_SCOPE)
endfunction()

function(gtest_discover_tests_impl)
    cmake_parse_arguments(
        "" ""
        "NO_PRETTY_TYPES;NO_PRETTY_VALUES;TEST_EXECUTABLE;TEST_WORKING_DIR;TEST_PREFIX;TEST_SUFFIX;TEST_LIST;CTEST_FILE;TEST_DISCOVERY_TIMEOUT;TEST_XML_OUTPUT_DIR;TEST_FILTER"
        "TEST_EXTRA_ARGS;TEST_PROPERTIES;TEST_EXECUTOR"
        ${ARGN})

    set(filter)
    if(_TEST_FILTER)
        set(filter "--gtest_filter=${_TEST_FILTER}")
    endif()
    execute_process(
        COMMAND ${_TEST_EXECUTOR} "${_TEST_EXECUTABLE}" --gtest_list_tests ${filter}
        WORKING_DIRECTORY "${_TEST_WORKING_DIR}"
        TIMEOUT ${_TEST_DISCOVERY_TIMEOUT}
        OUTPUT_VARIABLE output
        RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "Listing the tests of ${_TEST_EXECUTABLE} failed (${result}):\n${output}")
    endif()

    # Suites in the order listed, each with its tests ("Suite.Test" names for --gtest_filter).
    get_filename_component(executable_name "${_TEST_EXECUTABLE}" NAME_WE)
    string(REPLACE ";" "\\;" output "${output}")
    string(REPLACE "\n" ";" lines "${output}")
    set(suites)
    set(suite "")
    foreach(line IN LISTS lines)
        if(line MATCHES "^([^ #][^ #]*)\\.( *#.*)?$")
            set(suite "${CMAKE_MATCH_1}")
            string(MAKE_C_IDENTIFIER "${suite}" key)
            list(APPEND suites "${suite}")
            set(tests_${key})
        elseif(suite AND line MATCHES "^  ([^ #]+)")
            list(APPEND tests_${key} "${suite}.${CMAKE_MATCH_1}")
        endif()
    endforeach()

    set(script "")
    set(names)
    foreach(suite IN LISTS suites)
        string(MAKE_C_IDENTIFIER "${suite}" key)
        set(tests ${tests_${key}})
        # A milestone runs the whole player: one a process lets two cores share the suite.
        if(suite MATCHES "/|Concurrency|^GameMilestone$")
            set(entries ${tests})
        else()
            # Disabled tests stay out of a suite's run, as GoogleTest leaves them out by default.
            list(FILTER tests EXCLUDE REGEX "(^DISABLED_|\\.DISABLED_)")
            set(entries "")
            if(tests)
                set(entries "${suite}")
            endif()
        endif()
        foreach(entry IN LISTS entries)
            if(entry STREQUAL suite)
                set(name "${_TEST_PREFIX}${executable_name}.${suite}${_TEST_SUFFIX}")
                string(JOIN ":" selection ${tests})
                list(LENGTH tests count)
                # A hung test still ends its suite's process, after the time its tests would have.
                math(EXPR timeout "300 * ${count}")
                if(timeout GREATER 1800)
                    set(timeout 1800)
                endif()
                set(extra "TIMEOUT ${timeout} COST ${count}")
            else()
                set(name "${_TEST_PREFIX}${entry}${_TEST_SUFFIX}")
                set(selection "${entry}")
                # A shard of a sweep is among the longest tests: started first, it ends no run alone.
                set(extra "SKIP_REGULAR_EXPRESSION [==[\\[  SKIPPED \\]]==]")
                if(entry MATCHES "Sweep|^GameMilestone\\.")
                    string(APPEND extra " COST 50")
                endif()
                if(entry MATCHES "(^|\\.|/)DISABLED_")
                    string(APPEND extra " DISABLED TRUE")
                endif()
            endif()
            ovrin_quoted(quoted_name "${name}")
            ovrin_quoted(quoted_executable "${_TEST_EXECUTABLE}")
            ovrin_quoted(quoted_selection "--gtest_filter=${selection}")
            ovrin_quoted(quoted_directory "${_TEST_WORKING_DIR}")
            set(arguments "")
            foreach(argument IN LISTS _TEST_EXECUTOR _TEST_EXTRA_ARGS)
                ovrin_quoted(quoted "${argument}")
                string(APPEND arguments " ${quoted}")
            endforeach()
            string(APPEND script "add_test(${quoted_name} ${quoted_executable} ${quoted_selection} --gtest_also_run_disabled_tests${arguments})\n")
            set(properties "")
            foreach(property IN LISTS _TEST_PROPERTIES)
                ovrin_quoted(quoted "${property}")
                string(APPEND properties " ${quoted}")
            endforeach()
            string(APPEND script "set_tests_properties(${quoted_name} PROPERTIES WORKING_DIRECTORY ${quoted_directory} ${extra}${properties})\n")
            list(APPEND names "${name}")
        endforeach()
    endforeach()
    string(REPLACE ";" "\\;" names "${names}")
    string(APPEND script "set(${_TEST_LIST} \"${names}\")\n")
    file(WRITE "${_CTEST_FILE}" "${script}")
endfunction()
