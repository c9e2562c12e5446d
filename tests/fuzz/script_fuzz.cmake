set(fuzz_runtime tarnic_runtime_dbg)
