#pragma once

/// Gives back to the system the memory that the heaps of all threads hold freed, whole pages of it. Threads that have
/// ended leave their heaps (arenas) to the threads that come after them, and each keeps what it freed for them, so
/// after a job that ran on threads of its own, such as a movie export, tens of megabytes stay with the process that
/// nothing uses. It walks every heap, so call it once a job is over, not in a loop.
void ReturnFreedHeapMemory();
