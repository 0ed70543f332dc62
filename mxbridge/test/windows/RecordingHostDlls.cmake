# Windows: the recording host takes the host's DLL names, libmx.dll (every host function the bridge
# calls, and the log) and libmex.dll (forwarding the module-services entries to libmx.dll). They
# and the pass-through test live in bin/recording: the loader looks for a DLL's imports in the
# program's folder first, so the built bridge (bin/mxbridge.dll, on the search path) binds by name
# to the recording host there instead of to the stand-in host beside it.
set(_recording_dir ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/recording)
set_target_properties(mxbridge_recording_host PROPERTIES
  OUTPUT_NAME mx
  PREFIX lib
  RUNTIME_OUTPUT_DIRECTORY ${_recording_dir})
target_compile_definitions(mxbridge_recording_host PRIVATE
  RECORDING_BUILDING MXHOST_MX_BUILDING MXHOST_MEX_BUILDING)

add_library(mxbridge_recording_mex SHARED ${CMAKE_CURRENT_LIST_DIR}/RecordingMex.def)
set_target_properties(mxbridge_recording_mex PROPERTIES
  OUTPUT_NAME mex
  PREFIX lib
  LINKER_LANGUAGE C
  RUNTIME_OUTPUT_DIRECTORY ${_recording_dir})
add_dependencies(mxbridge_passthrough_tests mxbridge_recording_mex)
set_target_properties(mxbridge_passthrough_tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${_recording_dir})
