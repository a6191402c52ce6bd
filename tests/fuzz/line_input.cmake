# cavedart_add_fuzzer(fuzz_... ) for this part
