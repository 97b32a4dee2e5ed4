# The game classes in the managed-code form (assembly "GameForms"): a protocol message, a data
# table's row reader and the screens, with small stand-ins for the class library and engine pieces
# they call. Included from tests/ClassLibrary/CMakeLists.txt; their tests run in ClassLibraryTests.
if(TARGET ClassLibraryTests)
    file(GLOB game_form_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
    target_sources(ClassLibraryTests PRIVATE ${game_form_sources})
    ovrin_managed_assembly(ClassLibraryTests NAME GameForms ACCESSOR gameforms::GameFormsAssembly
        DIRECTORY ${CMAKE_CURRENT_LIST_DIR} REFERENCES ManagedClassLibrary)
endif()
