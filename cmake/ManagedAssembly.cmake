# ovrin_managed_assembly(<target> NAME <Assembly> ACCESSOR <namespace::Function> [DEFINED_ELSEWHERE]
#                        [DIRECTORY <folder>] [SUBFOLDERS <names>... | ALL_SUBFOLDERS] [REFERENCES <target>...]
#                        [GENERATED <files> GENERATED_ROOT <folder>])
# Generates the managed-code form from the .tav files beside the calling CMakeLists.txt whose
# "assembly" line names the assembly (tools/tavgen): one <generated>/<path>/<Name>.tav.h per file
# and one registration .cpp for the assembly, both added to the target (a library linked whole:
# its archive), with the generated root on its include path. Read for their names only: the core
# library's .tav files (libtavrec/vm/corlib: its classes, and Runtime.tav naming the runtime's
# hand-written ones), the folder's files of other assemblies and the .tav files of the REFERENCES
# targets. DEFINED_ELSEWHERE: the accessor is hand-written (the core library's), so the
# registration defines neither it nor the assembly's registration.
# DIRECTORY: the .tav files of that folder instead, for a library whose assemblies sit in its
# subfolders (the runtime's) or a target elsewhere that compiles the same bodies (the fuzz and
# benchmark targets of a test assembly). Its outputs go under a generated root of the target's
# own, so that two targets of one build never generate the same files.
# SUBFOLDERS: folders below it whose .tav files join the folder's (a group of classes kept apart).
# ALL_SUBFOLDERS: every folder just below it that is not an area of its own (one with a
# CMakeLists.txt), so a folder added later joins without a list to keep.
# GENERATED <files> GENERATED_ROOT <folder>: .tav files written by another generator's custom
# command under that folder, which stands for the source root in their generated paths.
# A target that this build does not make (a test area of another build flavour) is skipped.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(OVRIN_TAVGEN ${PROJECT_SOURCE_DIR}/tools/tavgen/tavgen.py)
set(OVRIN_GENERATED_ROOT ${CMAKE_BINARY_DIR}/generated)

function(ovrin_managed_assembly target)
    cmake_parse_arguments(ARG "DEFINED_ELSEWHERE;ALL_SUBFOLDERS" "NAME;ACCESSOR;DIRECTORY;GENERATED_ROOT" "REFERENCES;GENERATED;SUBFOLDERS" ${ARGN})
    if(NOT TARGET ${target})
        return()
    endif()
    if(NOT ARG_NAME OR NOT ARG_ACCESSOR)
        message(FATAL_ERROR "ovrin_managed_assembly(${target}): NAME and ACCESSOR are required")
    endif()
    set(tav_folder ${CMAKE_CURRENT_SOURCE_DIR})
    set(root ${OVRIN_GENERATED_ROOT})
    if(ARG_DIRECTORY)
        set(tav_folder ${ARG_DIRECTORY})
        set(root ${OVRIN_GENERATED_ROOT}/${target})
    endif()
    file(GLOB folder_files CONFIGURE_DEPENDS ${tav_folder}/*.tav)
    if(ARG_ALL_SUBFOLDERS)
        # Folders at any depth, but none at or below a folder that is an area of its own (sorted,
        # a parent comes before its children).
        file(GLOB_RECURSE children RELATIVE ${tav_folder} CONFIGURE_DEPENDS LIST_DIRECTORIES true ${tav_folder}/*)
        set(areas "")
        foreach(child ${children})
            if(NOT IS_DIRECTORY ${tav_folder}/${child})
                continue()
            endif()
            set(inside_area FALSE)
            foreach(area ${areas})
                string(FIND "${child}/" "${area}/" at)
                if(at EQUAL 0)
                    set(inside_area TRUE)
                endif()
            endforeach()
            if(inside_area)
                continue()
            endif()
            if(EXISTS ${tav_folder}/${child}/CMakeLists.txt)
                list(APPEND areas ${child})
            else()
                list(APPEND ARG_SUBFOLDERS ${child})
            endif()
        endforeach()
    endif()
    foreach(subfolder ${ARG_SUBFOLDERS})
        file(GLOB subfolder_files CONFIGURE_DEPENDS ${tav_folder}/${subfolder}/*.tav)
        list(APPEND folder_files ${subfolder_files})
    endforeach()
    # A folder may hold several assemblies: a file is this one's when its "assembly" line names
    # it; the folder's other files, and the core library's whichever area is configured first,
    # are read for their names.
    file(GLOB references CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/libtavrec/vm/corlib/*.tav)
    set(sources "")
    foreach(file ${folder_files})
        file(STRINGS ${file} assembly_line REGEX "^[ \t]*assembly[ \t]+${ARG_NAME}[ \t]*;" LIMIT_COUNT 1)
        if(assembly_line)
            list(APPEND sources ${file})
        else()
            list(APPEND references ${file})
        endif()
    endforeach()
    set(reference_roots "")
    foreach(referenced ${ARG_REFERENCES})
        get_property(files GLOBAL PROPERTY OVRIN_TAV_FILES_${referenced})
        list(APPEND references ${files})
        # A referenced assembly's generated files include from their own generated root.
        get_property(referenced_root GLOBAL PROPERTY OVRIN_TAV_GENERATED_ROOT_${referenced})
        if(referenced_root)
            list(APPEND reference_roots --generated-root ${referenced_root})
        endif()
    endforeach()
    list(REMOVE_ITEM references ${sources})
    list(REMOVE_DUPLICATES references)
    set(outputs "")
    foreach(source ${sources})
        file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${source})
        list(APPEND outputs ${root}/${relative}.h)
    endforeach()
    # .tav files another generator writes under GENERATED_ROOT, which stands for the source root.
    set(generated_flags "")
    if(ARG_GENERATED)
        set(generated_flags --generated-root ${ARG_GENERATED_ROOT})
        set_property(GLOBAL PROPERTY OVRIN_TAV_GENERATED_ROOT_${target} ${ARG_GENERATED_ROOT})
        foreach(source ${ARG_GENERATED})
            file(RELATIVE_PATH relative ${ARG_GENERATED_ROOT} ${source})
            list(APPEND outputs ${root}/${relative}.h)
        endforeach()
        list(APPEND sources ${ARG_GENERATED})
    endif()
    file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${tav_folder})
    set(registration ${root}/${folder}/${ARG_NAME}Registration.tav.cpp)
    set(flags "")
    if(ARG_DEFINED_ELSEWHERE)
        set(flags --defined-elsewhere)
    endif()
    file(GLOB generator_sources ${PROJECT_SOURCE_DIR}/tools/tavgen/*.py)
    add_custom_command(OUTPUT ${outputs} ${registration}
        COMMAND ${Python3_EXECUTABLE} ${OVRIN_TAVGEN} --root ${PROJECT_SOURCE_DIR} --out ${root}
            --assembly ${ARG_NAME} --accessor ${ARG_ACCESSOR} ${flags} ${generated_flags} ${reference_roots} --registration ${registration}
            --sources ${sources} --references ${references}
        DEPENDS ${generator_sources} ${sources} ${references}
        COMMENT "Generating the managed classes of assembly ${ARG_NAME}"
        VERBATIM)
    set(compiled ${target})
    if(TARGET ${target}Archive)
        set(compiled ${target}Archive)
    endif()
    target_sources(${compiled} PRIVATE ${outputs} ${registration})
    # The registration includes every header of the assembly: it stays out of unity batches, and of
    # a test target's precompiled header (compiled with other flags below, it could not use it).
    set_source_files_properties(${registration} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON SKIP_PRECOMPILE_HEADERS ON)
    if(OVRIN_BUILD_TESTS AND NOT OVRIN_SANITIZE STREQUAL "fuzz" AND NOT CMAKE_BUILD_TYPE STREQUAL "Release")
        # The largest files of the tree, mostly tables run once at start-up: the test builds leave
        # them unoptimised, a third off their compile (the longest of the gcc builds). The player,
        # the benchmarks and the long fuzz runs keep the call thunks they instantiate optimised.
        set_source_files_properties(${registration} PROPERTIES COMPILE_OPTIONS -O0)
    endif()
    target_include_directories(${compiled} PUBLIC ${root})
    set_property(GLOBAL APPEND PROPERTY OVRIN_TAV_FILES_${target} ${sources})
endfunction()
