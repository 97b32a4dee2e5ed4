# The test doubles that fuzz targets link as well as tests: defined wherever either is configured
# (the optimised fuzz build configures no tests), so a target's link never depends on the flavour.

# The engine started from the registrations of an executable's areas, and the probe classes of
# the core's tests, which the tests of higher areas use too. Not batched: like test files, its files
# keep their own helpers at file scope.
add_library(OvrinEngineTestSupport STATIC ${CMAKE_CURRENT_LIST_DIR}/EngineTestSupport.cpp
            ${CMAKE_CURRENT_LIST_DIR}/SceneTestSupport.cpp ${CMAKE_CURRENT_LIST_DIR}/ComponentRuleProbe.cpp)
set_target_properties(OvrinEngineTestSupport PROPERTIES UNITY_BUILD OFF)
target_include_directories(OvrinEngineTestSupport PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(OvrinEngineTestSupport PUBLIC ObjectModel)

# A graphics device that records its calls, for the areas that drive the device.
add_library(OvrinFakeGfxDevice STATIC ${CMAKE_CURRENT_LIST_DIR}/FakeGfxDevice.cpp)
target_include_directories(OvrinFakeGfxDevice PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(OvrinFakeGfxDevice PUBLIC GfxDevice)

# A Metal framework that records its messages and counts references, behind the Metal seam.
add_library(OvrinFakeMetal STATIC ${CMAKE_CURRENT_LIST_DIR}/FakeMetalRuntime.cpp)
target_include_directories(OvrinFakeMetal PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(OvrinFakeMetal PUBLIC PlatformMetal Threads::Threads)
ovrin_without_fuzz_coverage(OvrinFakeMetal)
