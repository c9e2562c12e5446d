local function walk(a, b, depth)
    if depth == 0 then
        return a - b + 1
    end
    return walk(b, a, depth - 1) + walk(a, b, depth - 1)
end
print(walk(3, 3, 20))
