find_package(Java 17 REQUIRED COMPONENTS Runtime Development)
include(UseJava)

# The JNI headers must come from the JDK that compiles and runs the Java side.
file(REAL_PATH "${Java_JAVAC_EXECUTABLE}" javac_path)
cmake_path(GET javac_path PARENT_PATH jdk_bin)
cmake_path(GET jdk_bin PARENT_PATH JAVA_HOME)
find_package(JNI REQUIRED COMPONENTS JVM)

set(CMAKE_JAVA_COMPILE_FLAGS --release 17 -encoding UTF-8 -Xlint:all,-path)
if(TKIT_WERROR)
  list(APPEND CMAKE_JAVA_COMPILE_FLAGS -Werror)
endif()

# Builds <name>.jar, at the top of the build tree, from every Java file below the current folder.
# Further arguments are the jars that it is compiled against.
function(tkit_add_jar target name)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS *.java)
  add_jar(${target} SOURCES ${sources} INCLUDE_JARS ${ARGN} OUTPUT_NAME ${name} OUTPUT_DIR ${PROJECT_BINARY_DIR})
endfunction()
