#pragma once

// Makes the pooling library's components known to scene files.
void RegisterPoolingComponents();
