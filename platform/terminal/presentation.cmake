# list(APPEND terminal_sources ...) for this part
