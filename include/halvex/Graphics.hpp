#pragma once

#include <halvex/graphics/BlendMode.hpp>
#include <halvex/graphics/Color.hpp>
#include <halvex/graphics/Drawable.hpp>
#include <halvex/graphics/Image.hpp>
#include <halvex/graphics/PrimitiveType.hpp>
#include <halvex/graphics/Rect.hpp>
#include <halvex/graphics/RenderStates.hpp>
#include <halvex/graphics/RenderTarget.hpp>
#include <halvex/graphics/RenderWindow.hpp>
#include <halvex/graphics/Shader.hpp>
#include <halvex/graphics/Sprite.hpp>
#include <halvex/graphics/Texture.hpp>
#include <halvex/graphics/Transform.hpp>
#include <halvex/graphics/Transformable.hpp>
#include <halvex/graphics/Vertex.hpp>
#include <halvex/graphics/View.hpp>
