// The shared library's own translation unit: its code comes whole from the
// search module archive (the exported entry points and all they use).
