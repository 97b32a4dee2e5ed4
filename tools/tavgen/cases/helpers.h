#pragma once
// A helper header of the self-test (include.tav): the file need only exist.
