# Every library the tree links comes from a Debian package installed by scripts/setup.sh.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(ZLIB REQUIRED)
find_package(EXPAT REQUIRED)
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
find_package(Freetype REQUIRED)
find_package(Fontconfig REQUIRED)
find_package(GTest REQUIRED)

pkg_check_modules(EGL REQUIRED IMPORTED_TARGET egl)
pkg_check_modules(GLESV1 REQUIRED IMPORTED_TARGET glesv1_cm)
pkg_check_modules(PLIST REQUIRED IMPORTED_TARGET libplist-2.0)
# PNG image data inflated in one call: a picked photo's decode is mostly inflating.
pkg_check_modules(DEFLATE REQUIRED IMPORTED_TARGET libdeflate)
pkg_check_modules(EXIF REQUIRED IMPORTED_TARGET libexif)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
# The camera: V4L2 devices, their pixel formats converted to RGB by the library.
pkg_check_modules(V4L2 REQUIRED IMPORTED_TARGET libv4l2)
# The window's shared-memory picture.
pkg_check_modules(XSHM REQUIRED IMPORTED_TARGET x11 xext)

# Debian's OpenCV core/imgproc packages ship no CMake package for just these two modules.
find_path(OPENCV_INCLUDE_DIR opencv2/core.hpp PATH_SUFFIXES opencv4 REQUIRED)
find_library(OPENCV_CORE_LIB opencv_core REQUIRED)
find_library(OPENCV_IMGPROC_LIB opencv_imgproc REQUIRED)
add_library(OpenCV::imgproc INTERFACE IMPORTED)
target_include_directories(OpenCV::imgproc INTERFACE ${OPENCV_INCLUDE_DIR})
target_link_libraries(OpenCV::imgproc INTERFACE ${OPENCV_IMGPROC_LIB} ${OPENCV_CORE_LIB})
# Only the benchmarks use OpenCV's codecs: a baseline for our own decoding and encoding.
find_library(OPENCV_IMGCODECS_LIB opencv_imgcodecs REQUIRED)
add_library(OpenCV::imgcodecs INTERFACE IMPORTED)
target_link_libraries(OpenCV::imgcodecs INTERFACE ${OPENCV_IMGCODECS_LIB} OpenCV::imgproc)

# Sound engines and the score client.
pkg_check_modules(OPENAL REQUIRED IMPORTED_TARGET openal)
pkg_check_modules(SNDFILE REQUIRED IMPORTED_TARGET sndfile)
pkg_check_modules(TREMOR REQUIRED IMPORTED_TARGET vorbisidec)
# Tremor's page layer: the Ogg files' pages are checked with it before Tremor reads them.
pkg_check_modules(OGG REQUIRED IMPORTED_TARGET ogg)
pkg_check_modules(CURL REQUIRED IMPORTED_TARGET libcurl)
# The desktop's notification service on the session bus (sd-bus), also the tests' stand-in server.
pkg_check_modules(SYSTEMD REQUIRED IMPORTED_TARGET libsystemd)
pkg_check_modules(LIBCRYPTO REQUIRED IMPORTED_TARGET libcrypto)
# Only the tests: their loopback HTTPS server.
pkg_check_modules(LIBSSL REQUIRED IMPORTED_TARGET libssl)
find_package(nlohmann_json REQUIRED)
