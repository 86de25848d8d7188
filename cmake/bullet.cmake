# Bullet (single precision), built here from Debian's source of the version
# the system package has (third_party/bullet.pin, fetched and checked by
# scripts/fetch-bullet) as static archives at -O3: calls into it stay inside
# the executable instead of crossing a shared library's PLT, and the optimiser
# sees whole units. Only the default instruction set and no fast-math: the
# results are those of Debian's own build bit for bit.
#
# Include this before the project's warning and sanitizer options: Bullet's
# code is not ours to warn about, and like the system library it replaces it
# is not instrumented.
#
# Defines the target `bullet`: link it, and the code that includes Bullet's
# headers compiles with exactly the definitions the library was built with
# (btVector3's layout depends on them).

set(GAME_BULLET_DIR ${CMAKE_SOURCE_DIR}/third_party/bullet)
set(game_bullet_pin ${CMAKE_SOURCE_DIR}/third_party/bullet.pin)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${game_bullet_pin})
file(STRINGS ${game_bullet_pin} game_bullet_sha REGEX "^sha256=")
string(REPLACE "sha256=" "" game_bullet_sha "${game_bullet_sha}")
set(game_bullet_stamp ${GAME_BULLET_DIR}/.sha256)
if(EXISTS ${game_bullet_stamp})
  file(READ ${game_bullet_stamp} game_bullet_have)
  string(STRIP "${game_bullet_have}" game_bullet_have)
else()
  set(game_bullet_have "")
endif()
if(NOT game_bullet_have STREQUAL game_bullet_sha)
  message(STATUS "Bullet's source is missing or not the pinned one: running scripts/fetch-bullet")
  execute_process(COMMAND ${CMAKE_SOURCE_DIR}/scripts/fetch-bullet RESULT_VARIABLE game_bullet_rc)
  if(NOT game_bullet_rc EQUAL 0)
    message(FATAL_ERROR "Bullet's source could not be fetched (scripts/fetch-bullet failed, see above)")
  endif()
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${game_bullet_stamp})

# The definitions the library is built with, and so every user of its headers.
set(GAME_BULLET_DEFINITIONS "")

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
