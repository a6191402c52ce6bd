# target_sources(cavedart_platform_terminal PRIVATE ...) for this part
