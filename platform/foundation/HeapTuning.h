#pragma once
// Keeps freed memory in the process instead of handing it back to the kernel at once.
//
// The software GL driver allocates and frees large buffers on every draw, and image work does the
// same with whole pictures. With the C library's defaults those pages go back to the kernel and
// are faulted in again on the next frame, which costs more than the drawing itself. Called once
// at program start (the program, the benchmarks, the test programs); calling again changes nothing.
void keepFreedMemoryInProcess();
