// The start-up interface the engine object drives: Init once when the engine starts, Frame on every
// step of the main loop. The program's implementation is Entrypoint.
//
// Both operations are called on the main thread. quitRequest is read by the main-loop step, which
// turns it into the engine's quit flag; nothing in the program sets it.
#pragma once

struct Data_Interface;

class Prototype_Part {
 public:
  virtual void Frame(Data_Interface* engine) = 0;
  virtual ~Prototype_Part() = default;
  virtual void Init(Data_Interface* engine) = 0;

  bool quitRequest = false;
};
