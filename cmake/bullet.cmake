# Bullet (single precision), built here from Debian's source of the version
# the system package has (third_party/bullet.pin, fetched and checked by
# scripts/fetch-bullet) as static archives at -O3: calls into it stay inside
# the executable instead of crossing a shared library's PLT, and the optimiser
# sees whole units. Only the default instruction set and no fast-math; without
# GAME_BULLET_SSE the results are those of Debian's own build bit for bit.
#
# Include this before the project's warning and sanitizer options: Bullet's
# code is not ours to warn about, and like the system library it replaces it
# is not instrumented.
#
# Defines the target `bullet`: link it, and the code that includes Bullet's
# headers compiles with exactly the definitions the library was built with
# (btVector3's layout depends on them).

set(GAME_BULLET_DIR ${CMAKE_SOURCE_DIR}/third_party/bullet)
# The script does nothing when the tree is there for the pin and its patches.
execute_process(COMMAND ${CMAKE_SOURCE_DIR}/scripts/fetch-bullet RESULT_VARIABLE game_bullet_rc)
if(NOT game_bullet_rc EQUAL 0)
  message(FATAL_ERROR "Bullet's source could not be fetched (scripts/fetch-bullet failed, see above)")
endif()
file(STRINGS ${CMAKE_SOURCE_DIR}/third_party/bullet.pin game_bullet_patches REGEX "^patches=")
string(REPLACE "patches=" "" game_bullet_patches "${game_bullet_patches}")
separate_arguments(game_bullet_patches)
list(TRANSFORM game_bullet_patches PREPEND ${CMAKE_SOURCE_DIR}/third_party/)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/third_party/bullet.pin
                                                               ${game_bullet_patches} ${GAME_BULLET_DIR}/.stamp)

# The definitions the library is built with, and so every user of its headers.
# SSE: Bullet's SSE2 vector and solver paths (no SSE4 or FMA ones, so the
# results are the same on every x86-64 machine); they add in another order
# than the scalar code here and there, so results differ from the scalar
# build's in their last bits.
# Off by default: measured side by side, it left the fight's wall time where
# it was, took 2-3 % off a driving level and made the engine's share of a
# physics step larger, while changing the last bits of every turning body.
option(GAME_BULLET_SSE "Build Bullet with its SSE2 paths" OFF)
set(GAME_BULLET_DEFINITIONS "")
if(GAME_BULLET_SSE AND CMAKE_SYSTEM_PROCESSOR MATCHES "x86_64|AMD64")
  list(APPEND GAME_BULLET_DEFINITIONS BT_ENABLE_SSE)
endif()

add_library(bullet INTERFACE)
target_include_directories(bullet SYSTEM INTERFACE ${GAME_BULLET_DIR}/src)
target_compile_definitions(bullet INTERFACE ${GAME_BULLET_DEFINITIONS})
# Bullet's own one-unit sources: each library compiles as one unit.
foreach(lib LinearMath BulletDynamics BulletCollision)
  add_library(bullet_${lib} STATIC ${GAME_BULLET_DIR}/src/bt${lib}All.cpp)
  set_target_properties(bullet_${lib} PROPERTIES UNITY_BUILD OFF)
  target_include_directories(bullet_${lib} SYSTEM PRIVATE ${GAME_BULLET_DIR}/src)
  target_compile_definitions(bullet_${lib} PRIVATE ${GAME_BULLET_DEFINITIONS})
  # After the build type's flags, so -O3 holds in every configuration; no
  # contraction into fused multiply-adds whatever the target; its own code's
  # warnings are not ours.
  target_compile_options(bullet_${lib} PRIVATE -O3 -ffp-contract=off -w)
endforeach()
target_link_libraries(bullet_BulletDynamics PUBLIC bullet_BulletCollision)
target_link_libraries(bullet_BulletCollision PUBLIC bullet_LinearMath)
target_link_libraries(bullet INTERFACE bullet_BulletDynamics)
