# Adds every immediate subdirectory of the calling directory that has a CMakeLists.txt, in
# name order, so that a new area needs no edit of its parent. Children named as arguments come
# first, in the order given: areas whose managed declarations the others' name.
macro(ovrin_add_subdirectories)
    file(GLOB _ovrin_children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
    list(SORT _ovrin_children)
    if(${ARGC} GREATER 0)
        list(REMOVE_ITEM _ovrin_children ${ARGV})
        list(PREPEND _ovrin_children ${ARGV})
    endif()
    foreach(_ovrin_child ${_ovrin_children})
        if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${_ovrin_child}
           AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${_ovrin_child}/CMakeLists.txt)
            add_subdirectory(${_ovrin_child})
        endif()
    endforeach()
endmacro()
