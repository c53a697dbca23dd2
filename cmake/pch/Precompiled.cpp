// The precompiled header has a target of its own (cmake/BuildSpeed.cmake).
