# benchmarks of this part
