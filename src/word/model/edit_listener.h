#pragma once
#include <cstdint>

namespace word::model {

// Whatever keeps positions into the stories (the object model's live ranges) listens
// for the edits that move them. The model knows them only through these calls.
class EditListener {
 public:
  EditListener() = default;
  EditListener(const EditListener&) = delete;
  EditListener& operator=(const EditListener&) = delete;

  virtual void inserted(int story, int32_t p, int32_t n) = 0;  // n positions at p
  virtual void deleted(int story, int32_t p, int32_t n) = 0;   // [p, p + n) removed
  virtual void story_replaced(int story, int32_t length) = 0;  // rebuilt wholesale

 protected:
  ~EditListener() = default;

 private:
  friend class DocModel;
  EditListener* prev_ = nullptr;  // the model's listeners, linked through themselves
  EditListener* next_ = nullptr;
};

}  // namespace word::model
