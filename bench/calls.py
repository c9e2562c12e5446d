def walk(a, b, depth):
    if depth == 0:
        return a - b + 1
    return walk(b, a, depth - 1) + walk(a, b, depth - 1)
print(walk(3, 3, 20))
