// The one error of the grading core: an input that cannot be used (a file
// that does not open or read, a judgements file or score sheet that is not
// one) or an output that cannot be written. Its text is one line that names
// the culprit, any echoed input passed through EchoText or Quoted; each
// front decides how to show it.
#pragma once

#include <stdexcept>

class CInputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
