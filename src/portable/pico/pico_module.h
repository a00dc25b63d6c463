#pragma once

/// Loads a module and binds all its symbols at once. Null on failure.
void* pico_module_open(const char* name);

/// Null is ignored.
void pico_module_close(void* module);

/// Null when the module has no such symbol.
void* pico_module_symbol(void* module, const char* symbol);
