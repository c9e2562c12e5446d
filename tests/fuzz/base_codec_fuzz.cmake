set(fuzz_libraries codec_core)
