#pragma once
// What a component's header needs to declare its description, whose body lives in the
// component's .cpp file next to the include of engine/core/Describe.h:
//
//   class Lamp : public engine::Component {
//       ...
//       static void Describe(engine::TypeBuilder<Lamp>& t);
//   };
//
// Headers that include this instead of Describe.h are not rebuilt when the description
// machinery changes.
namespace engine {

template <class T>
class TypeBuilder;

}  // namespace engine
